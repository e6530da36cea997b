a[1] ] [==x "open
