if(A)
set(B)
endif()
