# 32-bit Linux on ARMv7 with hardware floating point (Debian's armhf), cross-built with clang.
set(DOVRIN_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(DOVRIN_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
