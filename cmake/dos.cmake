# DOVRIN.EXE for MS-DOS on a 386 or later: Debian's g++ in its 16-bit mode, freestanding, no C++
# runtime, linked by a script of our own into one 64 KiB segment (tiny model) behind an MZ header.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(DOVRIN_DOS ON)

# -march=i386: the default target emits cmov and SSE, which hang a 386 (and DOSBox). The 32-bit
# headers come from g++-multilib.
set(dos_flags "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie")
string(APPEND dos_flags " -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables")
string(APPEND dos_flags " -fno-threadsafe-statics -mpreferred-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "${dos_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
# For size: the program must load in 16 KiB of free memory. Set as the cache entry itself, since
# CMake appends its own -O3 to a _INIT value, and that came last and won.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of a Release build")
# Optimised across the units at the link (a fifth smaller), with gcc-ar's archives.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--build-id=none -Wl,--no-warn-rwx-segments")

# There is no C library to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
