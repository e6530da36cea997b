find_package(GTest 1.14 CONFIG REQUIRED  # the test binary links GTest::gtest_main, which older module packages lack
)
install(TARGETS drux_core LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP  # the development package installs the namelink
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
string(TOLOWER  # keys are matched in lower case
  "${DRUX_KEY}" DRUX_KEY_LOWER)
