my_opts(target ITEMS alpha beta gamma # a comment that is rather long for this
  delta)
