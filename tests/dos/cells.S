/* CELLS.COM, the DOS tests' helper where SCREEN.EXE does not run (an 8086 or 286, a DOS
   before 3.1): 8086 code only, and it asks DOS for nothing but files.
     CELLS file   writes the 80 x 25 cells of the text screen at B800:0000 (character,
                  attribute) into `file`: 4000 bytes
     CELLS /Q n   ends QEMU through its isa-debug-exit device at port F4h, with the digit n */
#include "tail_file.inc"
    .code16
    .arch i8086
    .text
    .globl Start
Start:
    movw $0x81, %si
1:  lodsb
    cmpb $' ', %al
    je 1b
    cmpb $'/', %al
    je Quit
    WriteTailFile $0xB800, $0, $4000

Quit:
    lodsb
    cmpb $' ', %al
    jbe Quit
    cmpb $'9', %al
    ja Quit                         /* the Q */
    subb $'0', %al
    outb %al, $0xF4
    movw $0x4C00, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
