copy_files(FILES a.txt b.txt to out)
COPY_FILES(FILES a.txt b.txt to out)
other_cmd(FILES a.txt b.txt to out)
