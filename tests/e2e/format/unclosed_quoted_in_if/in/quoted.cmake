if(A)
  set(a "b c)
endif()
