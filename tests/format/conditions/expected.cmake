if (
    CMAKE_SYSTEM_NAME STREQUAL "Linux"
    AND NOT CMAKE_CROSSCOMPILING
    OR (BUILD_TESTS
        AND ENABLE_COVERAGE)
)
    message(STATUS "ok")
elseif (A AND B)
endif ()
