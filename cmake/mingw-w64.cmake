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
# Debian's wine runs either, the 32-bit program under wine32.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
