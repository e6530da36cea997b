find_dependency(Foo 1.2 CONFIG COMPONENTS Core Gui PATHS ${Foo_DIR} NO_DEFAULT_PATH)
cmake_host_system_information(RESULT dirs QUERY WINDOWS_REGISTRY "HKLM/SOFTWARE/Kitware" SUBKEYS)
