# Cross-builds Marrowbeat for 64-bit ARM (the processor of phones and tablets) with Debian's
# aarch64-linux-gnu compiler, against the arm64 libraries unpacked into a folder of their own
# (scripts/test-arm64.sh makes it), so the host's libraries are never replaced.
#   cmake -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
#         -DMB_ARM64_SYSROOT=/path/to/sysroot
# Programs built here run on this machine under qemu-aarch64-static (the emulator below), which
# ctest uses for every test program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

if(NOT MB_ARM64_SYSROOT)
    set(MB_ARM64_SYSROOT "$ENV{MB_ARM64_SYSROOT}" CACHE PATH "The unpacked arm64 libraries")
endif()
# CMake's own trial builds read this file again and need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MB_ARM64_SYSROOT)
if(NOT MB_ARM64_SYSROOT OR NOT EXISTS "${MB_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
    message(FATAL_ERROR "MB_ARM64_SYSROOT must name the arm64 library folder that "
                        "scripts/test-arm64.sh unpacks (got '${MB_ARM64_SYSROOT}')")
endif()

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${MB_ARM64_SYSROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH "${MB_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 .pc files only, and prefixes their paths with the folder.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${MB_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${MB_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${MB_ARM64_SYSROOT}")

# The arm64 dynamic loader and libraries come from the folder; without a loader cache the
# multiarch folders are named for it.
set(CMAKE_CROSSCOMPILING_EMULATOR
    qemu-aarch64-static -L "${MB_ARM64_SYSROOT}"
    -E "LD_LIBRARY_PATH=/lib/aarch64-linux-gnu:/usr/lib/aarch64-linux-gnu")
# Libraries found through the folder's symlinks need its own multiarch paths at link time too.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${MB_ARM64_SYSROOT}/lib/aarch64-linux-gnu -Wl,-rpath-link,${MB_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_EXE_LINKER_FLAGS_INIT}")
