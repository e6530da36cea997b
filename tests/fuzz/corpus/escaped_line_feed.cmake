sset(A 1)
foo\
bar(x
