# A port file whose every line ends in CR LF.
vcpkg_check_linkage(ONLY_STATIC_LIBRARY)

vcpkg_from_github(OUT_SOURCE_PATH SOURCE_PATH REPO example/project REF v1.2.3
    SHA512 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
    HEAD_REF main PATCHES fix-install.patch   # keeps the headers	  
    no-werror.patch)

if(VCPKG_TARGET_IS_WINDOWS)
  set(OPTIONS -DBUILD_SHARED_LIBS=OFF -DWITH_TESTS=OFF -DWITH_EXAMPLES=OFF -DWITH_DOCS=OFF -DWITH_TOOLS=ON)
else()
  message(FATAL_ERROR "This port builds only on Windows; the other targets are not supported by this version.")
endif()

vcpkg_cmake_configure(SOURCE_PATH "${SOURCE_PATH}" OPTIONS ${OPTIONS} # from above   
)

file(WRITE "${CURRENT_PACKAGES_DIR}/share/${PORT}/usage" [[
The package provides CMake targets:
  find_package(project CONFIG REQUIRED)
]])
set(USAGE "The package provides CMake targets:
 find_package(project CONFIG REQUIRED)" PARENT_SCOPE)
install(
    FILES "${SOURCE_PATH}/LICENSE"
    DESTINATION "${CURRENT_PACKAGES_DIR}/share/${PORT}"
    RENAME copyright
)
