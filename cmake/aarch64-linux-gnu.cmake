# Cross build for 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu) against a folder
# that holds Debian's arm64 packages unpacked (scripts/cross-check-arm64.sh makes it and names it
# in ZAVRIX_ARM64_ROOT). Qt's code generators (moc, rcc) are the host's own: the folder's are
# arm64 programs. Programs run by the build and by CTest (the test lists of gtest_discover_tests,
# the tests themselves) run under qemu-aarch64 with the folder as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

if(NOT ZAVRIX_ARM64_ROOT AND DEFINED ENV{ZAVRIX_ARM64_ROOT})
  set(ZAVRIX_ARM64_ROOT "$ENV{ZAVRIX_ARM64_ROOT}")
endif()
if(NOT IS_DIRECTORY "${ZAVRIX_ARM64_ROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "ZAVRIX_ARM64_ROOT must name a folder of unpacked arm64 packages "
                      "(scripts/cross-check-arm64.sh makes one); it is \"${ZAVRIX_ARM64_ROOT}\"")
endif()
# Checks of the compiler (try_compile) read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZAVRIX_ARM64_ROOT)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${ZAVRIX_ARM64_ROOT}")
set(CMAKE_FIND_ROOT_PATH "${ZAVRIX_ARM64_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the folder's .pc files and puts the folder before their paths.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${ZAVRIX_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ZAVRIX_ARM64_ROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ZAVRIX_ARM64_ROOT}")

# The host's Qt tools, of the same Qt version as the folder's libraries.
set(QT_HOST_PATH "/usr" CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/x86_64-linux-gnu/cmake" CACHE PATH "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${ZAVRIX_ARM64_ROOT}")
