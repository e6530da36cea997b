set(a "b")
