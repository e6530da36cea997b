if(A)
foo(aaa bbb)
endif()
