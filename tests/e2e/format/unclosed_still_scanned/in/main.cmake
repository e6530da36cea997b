copy_files(FILES a.txt b.txt to out)
move_files(FILES a.txt b.txt to out)
