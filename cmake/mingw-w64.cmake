# Cross-compiling for Windows with Debian's mingw-w64 (the -posix thread model, which
# GoogleTest needs); the tests run under wine. For 64-bit Windows, or for 32-bit where
# mingw-w64-i686.cmake has set DOVRIN_MINGW_PROCESSOR before it includes this.
if(NOT DOVRIN_MINGW_PROCESSOR)
    set(DOVRIN_MINGW_PROCESSOR x86_64)
endif()
set(target ${DOVRIN_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${DOVRIN_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${target}-g++-posix)
set(CMAKE_RC_COMPILER ${target}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's `wine` starts wine32's loader wherever wine32 is installed, even for a 64-bit program
# and on a kernel that runs no 32-bit program: a 64-bit test goes to wine64's own loader.
if(DOVRIN_MINGW_PROCESSOR STREQUAL x86_64 AND EXISTS /usr/lib/wine/wine64)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
