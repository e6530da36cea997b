bar(
    a  # c
)
if (A)
    set(X 1)
endif ()
