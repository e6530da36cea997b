pairs(PAIRS aaaaaaaaaa bbbbbbbbbb c d)
