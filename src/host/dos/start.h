// What the start-up leaves for the program.
#pragma once

// The PSP's command tail, NUL-terminated, without the CR that ends it there (the length byte
// at 80h does not count it).
extern "C" char DosCommandTail[128];
