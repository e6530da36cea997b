set(A   b)
