a(x
(y
