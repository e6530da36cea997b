set(a "b c
