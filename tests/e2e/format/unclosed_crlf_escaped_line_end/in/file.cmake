set(A 1)
foo\
bar(x
