baz(a # c
)
