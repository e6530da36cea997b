foo(a b c # a comment for this line
  d)
