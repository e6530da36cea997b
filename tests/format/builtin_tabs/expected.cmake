function(drux_add_tool name)
	cmake_parse_arguments(
		PARSE_ARGV 1 ARG "INSTALL"
		"OUTPUT_NAME" "SOURCES;LIBRARIES"
	)
	add_executable(${name} ${ARG_SOURCES})
	target_link_libraries(
		${name}
		PRIVATE drux_core ${ARG_LIBRARIES}
		PUBLIC drux_warnings
	)
	if (
		ARG_INSTALL
		AND (CMAKE_SYSTEM_NAME STREQUAL "Linux"
			OR CMAKE_SYSTEM_PROCESSOR MATCHES
				"^(x86_64|aarch64|riscv64)$")
	)
		install(
			TARGETS ${name}
			RUNTIME
				DESTINATION ${CMAKE_INSTALL_BINDIR}
				COMPONENT tools
			LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
		)
	endif ()
endfunction()
