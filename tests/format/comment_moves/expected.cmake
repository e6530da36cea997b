my_opts(
    # the public interface comes first
    target BEFORE PUBLIC
    ITEMS a b c
)
