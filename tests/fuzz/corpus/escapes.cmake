list(APPEND L a\;b \ c \( d\))
