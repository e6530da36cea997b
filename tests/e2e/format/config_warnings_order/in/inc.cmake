function(my_f)
    cmake_parse_arguments(ARG "${OPTS}" "" "" ${ARGN})
endfunction()
