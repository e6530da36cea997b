set(B c)
