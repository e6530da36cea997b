install(
    TARGETS drux_core drux_cli
    RUNTIME
        DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT runtime
    LIBRARY
        DESTINATION ${CMAKE_INSTALL_LIBDIR}
        NAMELINK_SKIP
)
install(
    DIRECTORY
        ${CMAKE_CURRENT_SOURCE_DIR}/schemas/
    DESTINATION share/drux
    PATTERN
        "*.toml"
        PERMISSIONS
        OWNER_READ OWNER_WRITE
        GROUP_READ
    PATTERN "*.bak" EXCLUDE
)
