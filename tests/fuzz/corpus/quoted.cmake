set(S "a\"b\\c\
d ${V}")
