/* CLOBBER.COM, for the FreeDOS tests: stays resident and, after each INT 21h and INT 10h call
   that comes back, leaves the high halves of EAX, EBX, ECX, EDX, ESI, EDI, EBP and ESP changed
   and the direction flag set, as a resident program of 16-bit code may that uses the 32-bit
   registers without saving them. For DOVRIN.EXE, known by its code and stack in one segment
   right after its PSP and by the name DOS gives its memory block, DS and ES come back changed
   too, unless the call answers in them: the shell and the other programs, whose code needs DS
   kept, would not survive it. The 16-bit registers and the other flags are as DOS or the BIOS
   answered. Load and execute, terminate and stay resident go through untouched: they do not
   come back to their caller as a call does. */
#include "high_halves.inc"
    .code16
    .text
    .globl Start
Start:
    jmp Install

/* DOS's functions that answer in DS or ES: the drive's and the disk's tables (1Bh, 1Ch, 1Fh,
   32h), the transfer address (2Fh), the InDOS flag (34h), a vector (35h), the list of lists
   (52h), the extended error's volume label (59h), the DBCS table (63h). */
Dos:
    cmpb $0x00, %ah
    je 1f
    cmpb $0x31, %ah
    je 1f
    cmpb $0x4B, %ah
    je 1f
    cmpb $0x4C, %ah
    je 1f
    cmpb $0x1B, %ah
    je 2f
    cmpb $0x1C, %ah
    je 2f
    cmpb $0x1F, %ah
    je 2f
    cmpb $0x2F, %ah
    je 2f
    cmpb $0x32, %ah
    je 2f
    cmpb $0x34, %ah
    je 2f
    cmpb $0x35, %ah
    je 2f
    cmpb $0x52, %ah
    je 2f
    cmpb $0x59, %ah
    je 2f
    cmpb $0x63, %ah
    je 2f
    pushw $1
    jmp 3f
2:  pushw $0
3:  pushf
    lcall *%cs:OldDos
    jmp Clobber
1:  ljmp *%cs:OldDos

/* The video BIOS answers in ES for the font's table (11h) and the shadow buffer (FEh). */
Video:
    cmpb $0x11, %ah
    je 2f
    cmpb $0xFE, %ah
    je 2f
    pushw $1
    jmp 3f
2:  pushw $0
3:  pushf
    lcall *%cs:OldVideo

/* On the stack: 1 where DS and ES may change, then the caller's IP, CS and FLAGS. The flags as
   they were answered are kept, and returned with DF set: RETF 2 drops the ones the caller's
   INT pushed. */
Clobber:
    pushf
    pushw %bp
    movw %sp, %bp
    cmpw $0, 4(%bp)
    je 5f
    pushw %ax
    pushw %bx
    pushw %ds
    movw 8(%bp), %ax                /* the caller's CS */
    movw %ss, %bx
    cmpw %ax, %bx
    jne 6f
    subw $0x11, %ax                 /* its PSP's memory block, named by DOS */
    movw %ax, %ds
    cmpw $0x4F44, 8                 /* "DOVRIN", then a NUL */
    jne 6f
    cmpw $0x5256, 10
    jne 6f
    cmpw $0x4E49, 12
    jne 6f
    cmpb $0, 14
    jne 6f
    popw %ds
    movw $0xDEAD, %ax
    movw %ax, %ds
    movw %ax, %es
    jmp 7f
6:  popw %ds
7:  popw %bx
    popw %ax
5:  popw %bp
    DeadHighHalves
    /* SP stays as it is: the stack is addressed through SP alone in real mode. */
    pushl %eax
    movl %esp, %eax
    andl $0xFFFF, %eax
    orl $0x5A5A0000, %eax
    movl %eax, %esp
    popl %eax
    popf
    popw %cs:Dropped                /* the 1 or 0; a pop changes no flag */
    std
    lret $2

OldDos:
    .long 0
OldVideo:
    .long 0
Dropped:
    .word 0

/* What follows is not kept. */
Install:
    movw $0x3521, %ax
    int $0x21
    movw %bx, OldDos
    movw %es, OldDos+2
    movw $0x3510, %ax
    int $0x21
    movw %bx, OldVideo
    movw %es, OldVideo+2
    movw $0x2521, %ax
    movw $Dos, %dx
    int $0x21
    movw $0x2510, %ax
    movw $Video, %dx
    int $0x21
    /* The PSP and the code up to here, in paragraphs. */
    movw $Install+15, %dx
    shrw $4, %dx
    movw $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
