find_package(
    Boost 1.83 REQUIRED
    COMPONENTS filesystem program_options system
    OPTIONAL_COMPONENTS stacktrace_backtrace
)
find_package(
    ICU 72 CONFIG QUIET
    HINTS ${DRUX_ICU_ROOT} $ENV{ICU_ROOT}
    PATHS /opt/icu /usr/local/opt/icu4c
    NO_POLICY_SCOPE
)
find_package(
    Threads  # needed by the worker pool
    REQUIRED
)

include(FetchContent)
FetchContent_Declare(
    googletest
    GIT_REPOSITORY https://git.example.org/deps/googletest.git
    GIT_TAG v1.14.0
    GIT_SUBMODULES ""
    SYSTEM OVERRIDE_FIND_PACKAGE
)
FetchContent_Declare(
    tomlplusplus
    URL https://downloads.example.org/tomlplusplus/v3.4.0.tar.gz
    URL_HASH SHA256=8517f65938a4faae9ccf8ebb36631a38c1cadfb5efa85d9a72e15b9e97d25155
    DOWNLOAD_EXTRACT_TIMESTAMP TRUE
)

vcpkg_check_linkage(
    ONLY_STATIC_LIBRARY  # ICU is linked in statically
)
vcpkg_from_github(
    OUT_SOURCE_PATH SOURCE_PATH
    REPO example/drux
    REF "v${VERSION}"
    SHA512 df657ae9dc7021c2a28eabed619d90c12091485e0c5fdd7d5c8433d1a241ca7770c3427e6e9f5b623bbb9c61c65baf60ed8daa62b338506beeb6f24cec22b11d
    HEAD_REF main
    PATCHES
    fix-install-dirs.patch
    disable-tests.patch
    use-system-icu.patch
)
vcpkg_cmake_configure(
    SOURCE_PATH "${SOURCE_PATH}"
    OPTIONS
        -DDRUX_BUILD_TESTS=OFF
        -DDRUX_BUILD_BENCHMARKS=OFF
        -DDRUX_USE_SYSTEM_ICU=ON
    OPTIONS_DEBUG -DDRUX_INSTALL_HEADERS=OFF
)
vcpkg_cmake_install(DISABLE_PARALLEL ADD_BIN_TO_PATH)
vcpkg_cmake_config_fixup(
    CONFIG_PATH share/drux/cmake
    PACKAGE_NAME drux
    DO_NOT_DELETE_PARENT_CONFIG_PATH NO_PREFIX_CORRECTION
)
vcpkg_install_copyright(
    FILE_LIST "${SOURCE_PATH}/LICENSE" "${SOURCE_PATH}/third_party/LICENSE.icu"
    COMMENT "drux bundles parts of ICU"
)
