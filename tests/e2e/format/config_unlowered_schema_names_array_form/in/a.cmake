if(X)
set(a b)
endif()
