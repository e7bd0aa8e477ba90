/* The start of DOVRIN.EXE: DOS leaves DS and ES on the PSP and clears nothing. One segment for
   code, data and stack; .bss zeroed; the command tail copied out of the PSP; main called with
   32-bit calls, as -m16 code expects; its status handed to DOS. */
    .code16
    .section .startup, "ax"
    .globl DosStart
DosStart:
    cld
    movw %cs, %ax
    movw %ax, %ss
    movl $StackTop, %esp
    movw %ds, %bx                   /* the PSP */
    movw %ax, %ds
    movw %ax, %es

    movw $BssStart, %di
    movw $BssEnd, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    /* The tail: a length byte at 80h, then the characters; at most 127 fit in the PSP. */
    movw $DosCommandTail, %di
    movw %bx, %ds
    movw $0x80, %si
    xorw %cx, %cx
    lodsb
    movb %al, %cl
    cmpw $127, %cx
    jbe 1f
    movw $127, %cx
1:  rep movsb
    movw %es, %ax
    movw %ax, %ds
    movb $0, (%di)

    pushl $0                        /* argv */
    pushl $0                        /* argc */
    calll main
    movb $0x4C, %ah
    int $0x21

    .bss
    .globl DosCommandTail
DosCommandTail:
    .skip 128

    .section .note.GNU-stack, "", @progbits
