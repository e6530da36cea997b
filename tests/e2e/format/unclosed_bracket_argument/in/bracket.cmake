set(a 1)

set(var [[)
