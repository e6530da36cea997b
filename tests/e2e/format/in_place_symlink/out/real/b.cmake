foreach (x a b)
    message(${x})
endforeach ()
