my_install(
    TARGETS app lib1 lib2
    DESTINATION bin
    COMPONENT runtime
    OPTIONAL
)
my_install(
    FILES
        include/a.h
        include/b.h
    DESTINATION include
)
my_install(
    FILES README.md
    DESTINATION share/doc/project
    COMPONENT docs
    EXCLUDE_FROM_ALL
)
my_file(
    GLOB SOURCES
    CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    src/*.cpp src/*.h
)
my_set(
    MY_CACHE_VARIABLE "some default value"
    CACHE STRING "A description of this variable"
    FORCE
)
my_message(STATUS
    "Configuring the project with a rather long message text"
    "and more"
)
