# Cross-building for Linux on ARM with clang and Debian's cross library packages
# (libstdc++-12-dev-<arch>-cross, libc6-dev-<arch>-cross, libgcc-12-dev-<arch>-cross,
# binutils-<triple>), which, unlike Debian's cross g++, can be installed beside g++-multilib.
# Included by a toolchain file that sets DOVRIN_TRIPLE, CMAKE_SYSTEM_PROCESSOR and
# DOVRIN_DEBIAN_ARCHITECTURE. No sysroot: the cross libc's linker scripts name absolute paths.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${DOVRIN_TRIPLE})
set(CMAKE_LIBRARY_ARCHITECTURE ${DOVRIN_TRIPLE})
# The cross binutils: the build's objcopy, CPack's strip and the package's dependency must
# read the target's ELF.
set(CMAKE_OBJCOPY /usr/bin/${DOVRIN_TRIPLE}-objcopy CACHE FILEPATH "")
set(CMAKE_STRIP /usr/bin/${DOVRIN_TRIPLE}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP /usr/bin/${DOVRIN_TRIPLE}-objdump CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/${DOVRIN_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# clang 14 lists __gxx_personality_v0 as address-significant in objects whose landing pads were
# all optimised away, and that reference alone links in libstdc++'s whole exception runtime.
# GNU ld makes no use of the list.
set(CMAKE_CXX_FLAGS_INIT -fno-addrsig)
