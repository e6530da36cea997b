if (A)
	foo(
		a  # note
		b
	)
endif ()
