set(X 1)
function(f)
    message(${ARGN})
endfunction()
