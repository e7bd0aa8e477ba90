// What the start-up leaves for the program.
#pragma once

// The PSP's command tail, NUL-terminated (the CR that ends it included).
extern "C" char DosCommandTail[128];
