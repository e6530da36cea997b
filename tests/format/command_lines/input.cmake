my_custom_command(OUTPUT gen.c COMMAND generator --input ${CMAKE_CURRENT_SOURCE_DIR}/data.txt --output gen.c -v > log.txt DEPENDS data.txt VERBATIM)
my_custom_command(OUTPUT build.stamp
  COMMAND $(MAKE) -C ${DIR}
  COMMAND ${CMAKE_COMMAND} -E touch build.stamp
  COMMENT "Building")
add_custom_target(docs COMMAND doxygen Doxyfile 2> errors.txt WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
