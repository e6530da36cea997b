file(GLOB_RECURSE DRUX_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.hpp)
file(GLOB DRUX_HEADERS  # public headers only
  include/drux/*.hpp)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/drux_version.hpp "#pragma once\n#define DRUX_VERSION \"${PROJECT_VERSION}\"\n")
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/templates/ DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/templates FILES_MATCHING PATTERN *.in PATTERN *.txt)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/config.h CONTENT "#define DRUX_HAVE_ICU @DRUX_HAVE_ICU@\n" @ONLY)

string(REPLACE "${CMAKE_SOURCE_DIR}/" "" DRUX_RELATIVE_SOURCES "${DRUX_ABSOLUTE_SOURCES_WITH_A_LONG_NAME}")
string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)\\.([0-9]+).*$" "\\1;\\2;\\3" DRUX_VERSION_PARTS "${DRUX_VERSION_STRING}")
string(APPEND DRUX_COMPILE_FLAGS " -Wall -Wextra -Wpedantic" " -Wconversion -Wsign-conversion" " -Wshadow")
string(APPEND DRUX_LINK_FLAGS_FOR_RELEASE_BUILDS
  " -Wl,--as-needed -Wl,--gc-sections"
  " -Wl,-O1 -Wl,--sort-common")

list(APPEND DRUX_SOURCES src/lexer.cpp src/parser.cpp src/tree.cpp src/command_node.cpp src/formatter.cpp src/schema.cpp)
list(TRANSFORM DRUX_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE DRUX_ABSOLUTE_SOURCES)
list(FILTER DRUX_GENERATED_SOURCES EXCLUDE REGEX "${CMAKE_CURRENT_BINARY_DIR}/(tests|benchmarks|fuzz)/.*\\.cpp$")

message(FATAL_ERROR "drux needs a C++20 compiler; ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} is too old" "Set CMAKE_CXX_COMPILER to a newer one.")
