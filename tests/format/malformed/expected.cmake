foo(a ] b [ c)
)
"stray" (x   y)
bar
# comment after a bare name
if (A)
    "q"
    baz(x)
endif ()
