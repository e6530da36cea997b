function(copy_files)
    cmake_parse_arguments(ARG "" "to" "FILES" ${ARGN})
endfunction()
