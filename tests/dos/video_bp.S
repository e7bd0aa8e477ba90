/* VIDEOBP.COM, for the old-CPU tests: stays resident and leaves BP at 0 after each INT 10h
   call, the rest as the video BIOS answered, flags included; a resident program of 8086 code
   may, and the BIOS itself does not promise to keep BP. 8086 code only. */
    .code16
    .arch i8086
    .text
    .globl Start
Start:
    jmp Install

Video:
    pushf
    lcall *%cs:OldVideo
    movw $0, %bp                    /* MOV changes no flag */
    lret $2

OldVideo:
    .long 0

/* What follows is not kept. */
Install:
    movw $0x3510, %ax
    int $0x21
    movw %bx, OldVideo
    movw %es, OldVideo+2
    movw $0x2510, %ax
    movw $Video, %dx
    int $0x21
    /* The PSP and the code up to here, in paragraphs. */
    movw $Install+15, %dx
    movb $4, %cl
    shrw %cl, %dx
    movw $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
