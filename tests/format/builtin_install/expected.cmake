install(
    TARGETS drux_core drux_cli drux_plugins
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
)

install(
    FILES
        ${CMAKE_CURRENT_BINARY_DIR}/drux-config.cmake
        ${CMAKE_CURRENT_BINARY_DIR}/drux-config-version.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/drux
    COMPONENT development
)

install(
    DIRECTORY include/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING
    PATTERN "*.hpp"
    PATTERN "detail" EXCLUDE
    PATTERN "*.in" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ
)

install(
    EXPORT drux-targets
    NAMESPACE drux::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/drux
    COMPONENT development
)

install(
    TARGETS drux
    # the command-line tool
    RUNTIME DESTINATION bin
    LIBRARY
    DESTINATION lib
    NAMELINK_SKIP  # no dev symlink
)
