)x (a) "q"(a b)
