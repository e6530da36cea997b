function(move_files)
    cmake_parse_arguments(ARG "" "to" "FILES" ${ARGN})
endfunction()
message("unfinished
