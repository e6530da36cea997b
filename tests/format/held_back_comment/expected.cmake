my_opts(
    target
    ITEMS
    alpha beta
    # a comment that is rather long for this
    gamma delta
)
