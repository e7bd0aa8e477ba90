// The C library functions of a DOS program, each as the C library defines it.
#pragma once

#include <cstddef>

extern "C" {
void* DosMemcpy(void* to, const void* from, std::size_t size);
void* DosMemmove(void* to, const void* from, std::size_t size);
void* DosMemset(void* to, int byte, std::size_t size);
int DosMemcmp(const void* a, const void* b, std::size_t size);
void* DosMemchr(const void* from, int byte, std::size_t size);
std::size_t DosStrlen(const char* text);
int DosStrcmp(const char* a, const char* b);
}
