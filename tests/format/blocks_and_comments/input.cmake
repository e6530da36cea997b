cmake_minimum_required(VERSION 3.20)
project(demo  LANGUAGES   CXX)   # the project


if(WIN32)
set(PLATFORM windows)
elseif(APPLE)
  set(PLATFORM   macos)
else()
      set(PLATFORM linux)   
  # fallback
endif()

function(add_demo name)
  foreach(src IN LISTS ARGN)
    message(STATUS "source: ${src}")
  endforeach()
endfunction()
