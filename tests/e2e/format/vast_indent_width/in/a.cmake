set(A B)
# c
foo(x) # d
