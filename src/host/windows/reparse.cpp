/*
 * Tells links from other reparse points by one tag bit.
 */
#include "host/windows/reparse.h"

#include <windows.h>

bool ReparsePointIsALink(std::uint32_t tag) {
    return IsReparseTagNameSurrogate(tag) != 0;
}
