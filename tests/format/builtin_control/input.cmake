project(drux VERSION 0.2.1 DESCRIPTION "A formatter and schema scanner for CMake sources" HOMEPAGE_URL https://drux.example.org LANGUAGES CXX)

set(DRUX_DEFAULT_LINE_WIDTH 100 CACHE STRING "The line width that drux formats to when the configuration names none")
set(DRUX_EXTRA_WARNINGS "-Wshadow;-Wconversion" CACHE STRING "Extra warning flags that the drux targets are compiled with, on top of the defaults" FORCE)
set(DRUX_SANITIZERS address undefined CACHE STRING "Sanitizers that the test build enables, as a list")
set(DRUX_FORMATTER_SOURCES
  src/formatter/formatter.cpp
  src/formatter/command.cpp
  src/formatter/packing.cpp
  src/formatter/schema_layout.cpp)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_ID STREQUAL "AppleClang")
  add_compile_options(-Wall -Wextra)
elseif(MSVC AND NOT (CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19.30 OR DRUX_ALLOW_OLD_MSVC_VERSIONS_FOR_TESTING))
  add_compile_options(/W4)
endif()
if(DRUX_ENABLE_FUZZING # only with clang
   AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_subdirectory(fuzz)
endif()

while(NOT "${DRUX_CURRENT_DIRECTORY_BEING_SCANNED}" STREQUAL "${DRUX_TOP_LEVEL_SOURCE_DIRECTORY_OF_THE_PROJECT}" AND DRUX_SCAN_DEPTH LESS 10)
  cmake_path(GET DRUX_CURRENT_DIRECTORY_BEING_SCANNED PARENT_PATH DRUX_PARENT)
  math(EXPR DRUX_SCAN_DEPTH "${DRUX_SCAN_DEPTH} + 1")
endwhile()

foreach(source IN LISTS DRUX_FORMATTER_SOURCES DRUX_PARSER_SOURCES DRUX_SCHEMA_SOURCES DRUX_DRIVER_SOURCES)
  message(STATUS "source: ${source}")
endforeach()
foreach(name value IN ZIP_LISTS DRUX_CACHE_OPTION_NAMES_WITH_DEFAULTS DRUX_CACHE_OPTION_DEFAULT_VALUES)
  set(${name} ${value} CACHE STRING "")
endforeach()
foreach(tool IN ITEMS
    drux        # the formatter itself
    drux_bench
    drux_fuzz_parser)
  install(TARGETS ${tool} OPTIONAL)
endforeach()
