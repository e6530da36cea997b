#foo(a
  v0 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  v1 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  v2 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  v3 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  v4 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  v5 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  v6 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  v7 # xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
  k)
