if (X)
	my_props(
		target
		PROPERTIES
			COMPILE_DEFINITIONS
				"A_VERY_LONG_DEFINITION=1"
			LABELS x
		FILES a.c b.c
	)
endif ()
my_perms(
	DESTINATION share
	PERMISSIONS owner_read owner_write
	GROUP_READ WORLD_READ
)
