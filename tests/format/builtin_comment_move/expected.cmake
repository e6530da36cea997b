find_package(
    # the test binary links GTest::gtest_main, which older module packages lack
    GTest 1.14 CONFIG REQUIRED
)
install(
    # the development package installs the namelink
    TARGETS drux_core
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
)
string(TOLOWER "${DRUX_KEY}" DRUX_KEY_LOWER  # keys are matched in lower case
)
