# Mostly CR LF, but one line was added with a line feed alone.
project(demo LANGUAGES C CXX)

add_library(demo STATIC src/a.c # the first
  src/b.c src/c.c)
target_compile_definitions(demo PRIVATE DEMO_FEATURE_ONE=1 DEMO_FEATURE_TWO=1 DEMO_FEATURE_THREE=1 DEMO_FEATURE_FOUR=1)

if(WIN32)
set(X 1)
endif()
