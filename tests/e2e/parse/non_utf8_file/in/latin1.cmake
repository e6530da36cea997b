set(name "José")
