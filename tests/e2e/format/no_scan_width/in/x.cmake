foo(aaa bbb)
foo(aaa bbbb)
bar(a # c
)
