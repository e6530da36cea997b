foo(a (b (c)
