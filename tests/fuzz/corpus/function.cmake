function(f)
  cmake_parse_arguments(ARG "OPT" "ONE" "MULTI" ${ARGN})
endfunction()
