// What the start-up leaves for the program. start.S includes it too, for the paint.
#pragma once

// What the start-up fills the stack with below its SP, from StackBottom (the end of .bss) up: a
// test reads back how much of it a run left untouched.
#define DOVRIN_DOS_STACK_PAINT 0x5AA5

#ifndef __ASSEMBLER__
#include <cstdint>

// The PSP's length byte at 80h: how many characters of the command tail DOS passed.
extern "C" std::uint8_t DosTailLength;

// The PSP's command tail, as many characters as the length byte says (at most 127, all that
// fit), then a NUL; without the CR that ends it there. A NUL may stand inside it too.
extern "C" char DosCommandTail[128];

constexpr std::uint16_t DosStackPaint = DOVRIN_DOS_STACK_PAINT;
#endif
