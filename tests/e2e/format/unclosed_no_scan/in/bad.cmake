foo(a # c
)
bar(x # y
