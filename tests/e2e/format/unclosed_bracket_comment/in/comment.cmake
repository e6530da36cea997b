# first
set(a b #[=[ c
 d ]])
