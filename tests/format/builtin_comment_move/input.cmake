find_package(GTest 1.14 CONFIG REQUIRED  # the test binary links GTest::gtest_main, which older module packages lack
)
