set(a b #[=[ c
 d ]]
