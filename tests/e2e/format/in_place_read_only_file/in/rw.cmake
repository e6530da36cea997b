set(B   c)
