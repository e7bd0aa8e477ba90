# Cross-compiling for 32-bit Windows (x86) with Debian's mingw-w64; the tests run under wine32.
set(DOVRIN_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
