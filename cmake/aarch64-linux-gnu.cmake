# 64-bit Linux on ARM (Debian's arm64), cross-built with clang.
set(DOVRIN_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DOVRIN_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
