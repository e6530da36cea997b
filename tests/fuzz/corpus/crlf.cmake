foo(a # note
  b)
