set(DRUX_AN_EXTREMELY_LONG_VARIABLE_NAME_X
)
string(SUBSTRING
    "${DRUX_VERSION_STRING}"
    0
    ${DRUX_MAJOR_LENGTH}
    DRUX_VERSION_MAJOR
)
list(TRANSFORM DRUX_HEADERS
    REPLACE "^include/" ""
    OUTPUT_VARIABLE DRUX_RELATIVE_HEADERS
)
set(DRUX_LINE_WIDTH 80
    CACHE STRING "Line width"
)
if (DRUX_BUILD_TESTS)
    foreach (test_name IN LISTS
        DRUX_UNIT_TESTS
        DRUX_E2E_TESTS
    )
        add_test(
            NAME ${test_name}
            COMMAND
                ${test_name} --gtest_brief=1
        )
    endforeach ()
endif ()
