find_package(
    # the test binary links GTest::gtest_main, which older module packages lack
    GTest 1.14 CONFIG REQUIRED
)
