/* CLOBBER.COM, for the FreeDOS tests: stays resident and, after each INT 21h and INT 10h call
   that comes back, leaves the high halves of EAX, EBX, ECX, EDX, ESI, EDI, EBP and ESP changed
   and the direction flag set, as a resident program of 16-bit code may that uses the 32-bit
   registers without saving them. The 16-bit registers and the other flags are as DOS or the
   BIOS answered. Load and execute, terminate and stay resident go through untouched: they do
   not come back to their caller as a call does. */
    .code16
    .text
    .globl Start
Start:
    jmp Install

Dos:
    cmpb $0x00, %ah
    je 1f
    cmpb $0x31, %ah
    je 1f
    cmpb $0x4B, %ah
    je 1f
    cmpb $0x4C, %ah
    je 1f
    pushf
    lcall *%cs:OldDos
    jmp Clobber
1:  ljmp *%cs:OldDos

Video:
    pushf
    lcall *%cs:OldVideo

/* The flags as they were answered are kept, and returned with DF set: RETF 2 drops the ones
   the caller's INT pushed. */
Clobber:
    pushf
    rorl $16, %eax
    movw $0xDEAD, %ax
    rorl $16, %eax
    rorl $16, %ebx
    movw $0xDEAD, %bx
    rorl $16, %ebx
    rorl $16, %ecx
    movw $0xDEAD, %cx
    rorl $16, %ecx
    rorl $16, %edx
    movw $0xDEAD, %dx
    rorl $16, %edx
    rorl $16, %esi
    movw $0xDEAD, %si
    rorl $16, %esi
    rorl $16, %edi
    movw $0xDEAD, %di
    rorl $16, %edi
    rorl $16, %ebp
    movw $0xDEAD, %bp
    rorl $16, %ebp
    /* SP stays as it is: the stack is addressed through SP alone in real mode. */
    pushl %eax
    movl %esp, %eax
    andl $0xFFFF, %eax
    orl $0x5A5A0000, %eax
    movl %eax, %esp
    popl %eax
    popf
    std
    lret $2

OldDos:
    .long 0
OldVideo:
    .long 0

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
