/* The start of a DOS program of ours: DOS leaves DS and ES on the PSP, SS:SP where the header
   says, and clears nothing. Up to the CPU and DOS checks the code is 8086 code, so that an
   older PC gets a line that says why instead of an invalid opcode. Then the handlers that keep
   DOS from asking anyone anything; one segment for code, data and stack; .bss zeroed; the
   stack below SP painted, so that a test can read back how deep it went; the PSP's command
   tail copied; main called with 32-bit calls, as -m16 code expects; its status handed to DOS.
   DOS and the BIOS keep DS, ES and the direction flag, but a resident program that hooks them
   may not: none of them is trusted across an INT.
   Hardware interrupts are masked from the first instruction on, and again after each INT, which
   may come back with them enabled: a handler that leaves a 32-bit register's high half changed
   then only ever breaks into DOS or the BIOS, never into the program's own code. */
#include "start.h"
    .code16
    .set StackPaint, DOVRIN_DOS_STACK_PAINT
    .section .startup, "ax"
    .globl DosStart
DosStart:
    cli
    cld
    movw %cs, %ax
    movw %ds, %bx                   /* the PSP */
    movw %ax, %ds
    pushw %bx

    /* Before any other DOS call, since with BREAK ON each one may find a Ctrl-C waiting. DOS
       puts INT 23h back from the PSP when the program ends, as it does INT 24h. */
    movw $0x2523, %ax
    movw $GoOnAfterBreak, %dx
    int $0x21
    cli

    /* AL the major version, AH the minor; DOS 1 answers 0. */
    movw $0x3000, %ax
    int $0x21
    cli
    xchgb %al, %ah
    movw %ax, %bp

    /* FLAGS bits 12-15: always set on an 8086 or 186, always clear in real mode on a 286, free
       from the 386 on. AX holds them as they come back cleared, CX as they come back set;
       FLAGS as they were are put back. */
    movw $CpuMessage, %si
    pushf
    xorw %ax, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    movw $0xF000, %cx
    pushw %cx
    popf
    pushf
    popw %cx
    popf
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je Refuse
    testw $0xF000, %cx
    jz Refuse

    /* 3.10 is the first to take Fail for an answer from the critical-error handler. */
    movw $DosMessage, %si
    cmpw $0x030A, %bp
    jb Refuse

    pushw %cs
    popw %ds
    movw $0x2524, %ax
    movw $FailCriticalError, %dx
    int $0x21
    cli

    /* The start-up's last DOS call. The string instructions here and in the compiled code go
       forwards, from DS to ES, both the one segment. The compiled code's own DOS calls put back
       what it relies on themselves (services.cpp). */
    cld
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    popw %bx
    movw $BssStart, %di
    movw $BssEnd, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    /* Below SP nothing is live: an interrupt's frame there is gone once it returns. */
    movw $StackBottom, %di
    movw %sp, %cx
    subw %di, %cx
    shrw $1, %cx
    movw $StackPaint, %ax
    rep stosw

    /* The tail: a length byte at 80h, then the characters; at most 127 fit in the PSP. The
       copy is NUL-terminated too, for the programs that need no more. */
    movw $DosCommandTail, %di
    movw %bx, %ds
    movw $0x80, %si
    xorw %cx, %cx
    lodsb
    movb %al, %es:DosTailLength
    movb %al, %cl
    cmpw $127, %cx
    jbe 5f
    movw $127, %cx
5:  rep movsb
    movw %es, %ax
    movw %ax, %ds
    movb $0, (%di)

    /* From here on 32-bit instructions are known to run. */
    movzwl %sp, %esp
    pushl $0                        /* argv */
    pushl $0                        /* argc */
    calll main
    movb $0x4C, %ah
    int $0x21

/* The message at SI, through the video BIOS's teletype call, which an 8086 has, with DS and
   the direction flag set again after each call; then ERRORLEVEL 1, or on DOS 1, which has no
   ERRORLEVEL, the end through the PSP's INT 20h. */
Refuse:
    movb $0x0F, %ah
    pushw %bp
    int $0x10                       /* BH: the page shown */
    popw %bp
2:  cli
    pushw %cs
    popw %ds
    cld
    lodsb
    testb %al, %al
    jz 3f
    movb $0x0E, %ah
    pushw %bp
    int $0x10
    popw %bp
    jmp 2b
3:  cmpw $0x0200, %bp
    jb 4f
    movw $0x4C01, %ax
    int $0x21
4:  xorw %ax, %ax                   /* PSP:0, the PSP's segment still on the stack */
    pushw %ax
    lret

/* Ctrl-C and Ctrl-Break: the DOS call goes on, and so does the run. */
GoOnAfterBreak:
    iret

/* Fail, whatever the error: the DOS call returns its error, and the run reports it. */
FailCriticalError:
    movb $3, %al
    iret

CpuMessage:
    .asciz "DOVRIN.EXE needs a 386 or later.\r\n"
DosMessage:
    .asciz "DOVRIN.EXE needs DOS 3.1 or later.\r\n"

    .bss
    .globl DosCommandTail, DosTailLength
DosCommandTail:
    .skip 128
DosTailLength:
    .skip 1

    .section .note.GNU-stack, "", @progbits
