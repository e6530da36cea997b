my_opts(target BEFORE PUBLIC # the public interface comes first
  ITEMS a b c)
