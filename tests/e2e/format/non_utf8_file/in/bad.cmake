set(X ÿ)
