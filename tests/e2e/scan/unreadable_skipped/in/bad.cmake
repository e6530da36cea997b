function(bad)
þ
