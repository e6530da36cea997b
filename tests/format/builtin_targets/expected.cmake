target_link_libraries(
    drux_core
    PUBLIC fmt::fmt tomlplusplus::tomlplusplus
    PRIVATE ICU::uc ICU::i18n dtl::dtl CLI11::CLI11
    INTERFACE drux_warnings
)
target_link_libraries(
    drux_unit_tests
    PRIVATE
    drux_driver
    drux_formatter
    GTest::gtest
    GTest::gtest_main
    benchmark::benchmark_main
)
target_link_libraries(
    drux_cli
    PRIVATE
        drux_driver  # the whole tool
        CLI11::CLI11
    PUBLIC fmt::fmt
)

add_custom_command(
    OUTPUT
        ${CMAKE_CURRENT_BINARY_DIR}/lexer.cpp
        ${CMAKE_CURRENT_BINARY_DIR}/lexer.hpp
    COMMAND
        re2c --no-generation-date --no-version -W -o ${CMAKE_CURRENT_BINARY_DIR}/lexer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/lexer.re 2> ${CMAKE_CURRENT_BINARY_DIR}/re2c.log
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lexer.re
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Generating the lexer"
    VERBATIM
)
add_custom_command(
    TARGET drux
    POST_BUILD
    COMMAND
        ${CMAKE_COMMAND}
        -E copy_if_different
        $<TARGET_FILE:drux>
        ${CMAKE_BINARY_DIR}/dist/
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${CMAKE_BINARY_DIR}/dist/drux
    VERBATIM
)

add_custom_target(checks ALL
    COMMAND
        run-checks -p ${CMAKE_BINARY_DIR} --quiet ${ALL_SOURCES} > ${CMAKE_BINARY_DIR}/checks.log
    DEPENDS
        drux
        ${CMAKE_BINARY_DIR}/compile_commands.json
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Running the checks"
    VERBATIM
)
add_custom_target(run_benchmarks
    COMMAND
        ${CMAKE_COMMAND} -E env BENCHMARK_FORMAT=json $<TARGET_FILE:drux_benchmarks>
        --benchmark_repetitions=5 --benchmark_out ${CMAKE_BINARY_DIR}/bench.json --benchmark_filter --
        -v 2>&1
)

target_sources(
    drux_core
    PRIVATE
        src/lexer.cpp
        src/parser.cpp
    PUBLIC
    FILE_SET HEADERS BASE_DIRS include FILES include/drux/tree.hpp include/drux/schema.hpp
)
set_target_properties(drux
    PROPERTIES
    OUTPUT_NAME drux
    CXX_STANDARD 20
    CXX_STANDARD_REQUIRED ON
    CXX_EXTENSIONS OFF
    INTERPROCEDURAL_OPTIMIZATION ${DRUX_LTO}
)
execute_process(
    COMMAND git describe --tags --dirty --always
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE DRUX_GIT_DESCRIBE
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
)
