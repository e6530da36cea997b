project(foo)
