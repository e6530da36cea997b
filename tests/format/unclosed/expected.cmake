set(x 1)
baz(unclosed (a b))