add_library(
    mylib
    STATIC
        src/one.cpp src/two.cpp
        src/three.cpp src/four.cpp
)
target_link_libraries(
    mylib
    PUBLIC fmt::fmt
    PRIVATE
        Threads::Threads ${EXTRA_LIBS}
)
set_target_properties(
    mylib
    PROPERTIES
    CXX_STANDARD 20
    POSITION_INDEPENDENT_CODE ON
    OUTPUT_NAME mylib_static
)
list(
    APPEND
    SOURCES  # core files
    core.cpp
    # helpers
    util.cpp helper.cpp
)
