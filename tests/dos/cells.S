/* CELLS.COM, the DOS tests' helper where SCREEN.EXE does not run (an 8086 or 286, a DOS
   before 3.1): 8086 code only, and it asks DOS for nothing but files.
     CELLS file   writes the 80 x 25 cells of the text screen at B800:0000 (character,
                  attribute) into `file`: 4000 bytes
     CELLS /Q n   ends QEMU through its isa-debug-exit device at port F4h, with the digit n */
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
    decw %si
    movw %si, %dx
2:  lodsb
    cmpb $' ', %al
    ja 2b
    movb $0, -1(%si)

    movw $0x3C00, %ax
    xorw %cx, %cx
    int $0x21
    jc Fail
    movw %ax, %bx
    pushw %ds
    movw $0xB800, %ax
    movw %ax, %ds
    xorw %dx, %dx
    movw $4000, %cx
    movb $0x40, %ah
    int $0x21
    popw %ds
    jc Fail
    cmpw $4000, %ax
    jne Fail
    movb $0x3E, %ah
    int $0x21
    jc Fail
    movw $0x4C00, %ax
    int $0x21
Fail:
    movw $0x4C01, %ax
    int $0x21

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
