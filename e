error: unexpected value '1' for '--write': the flag takes no value

Usage: drux scan [OPTIONS] [FILE...]

For more information, try '--help'.
