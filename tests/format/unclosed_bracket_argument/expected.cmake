set(var [[)
