/* TIMER.COM, for the FreeDOS tests: a timer handler of the kind a 386-aware resident program
   may have, one that uses the 32-bit registers and leaves their high halves changed.
     TIMER        stays resident on INT 08h with the timer at 256 times its rate (4 661 Hz),
                  the BIOS's own handler still called on every 256th tick, so that DOS's clock
                  keeps its time. Each tick that breaks into DOVRIN.EXE's own code (known by
                  the name DOS gives the memory block before its code, as CLOBBER.COM knows it)
                  comes back with the high halves of EAX, EBX, ECX, EDX, ESI, EDI and EBP set
                  to DEADh.
     TIMER file   writes three words into `file`: the ticks since TIMER was installed, how many
                  of them broke into DOVRIN.EXE's code, and how many of those found anything but
                  a CLI as the next instruction, that is found the program running with
                  interrupts enabled. Each counts on from 65 535 to 0.
   The counts are kept in the BIOS's inter-application area at 40:F2, beside SCREEN.EXE's count
   of bells at 40:F0. */
#include "high_halves.inc"
#include "tail_file.inc"
    .code16
    .text
    .globl Start
Start:
    jmp Begin

    .set Ticks, 0xF2
    .set Landings, 0xF4
    .set Unmasked, 0xF6

/* On the stack: the interrupted IP, CS and FLAGS. */
Tick:
    pushw %bp
    movw %sp, %bp
    pushw %ax
    pushw %bx
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    incw Ticks
    movw 4(%bp), %ax                /* the interrupted CS */
    subw $0x11, %ax                 /* the memory block of its PSP, named by DOS */
    movw %ax, %ds
    cmpw $0x4F44, 8                 /* "DOVRIN", then a NUL */
    jne 2f
    cmpw $0x5256, 10
    jne 2f
    cmpw $0x4E49, 12
    jne 2f
    cmpb $0, 14
    jne 2f
    movb $1, %cs:Landed
    movw 4(%bp), %ds
    movw 2(%bp), %bx
    movb (%bx), %bl                 /* the instruction it goes on with */
    movw $0x40, %ax
    movw %ax, %ds
    incw Landings
    cmpb $0xFA, %bl                 /* CLI */
    je 2f
    incw Unmasked
2:  popw %ds
    popw %bx
    popw %ax
    popw %bp
    decb %cs:Countdown
    jnz 3f
    /* The BIOS's tick, which ends the interrupt itself. The high halves of what it is given
       stay as they are: the BIOS keeps what it uses. */
    call Clobber
    ljmp *%cs:OldTimer
3:  pushw %ax
    movb $0x20, %al                 /* the end of the interrupt, to the PIC */
    outb %al, $0x20
    popw %ax
    call Clobber
    iret

/* The high halves, where the tick broke into DOVRIN.EXE's code; the 16-bit registers stay. */
Clobber:
    cmpb $0, %cs:Landed
    je 4f
    movb $0, %cs:Landed
    DeadHighHalves
4:  ret

OldTimer:
    .long 0
Countdown:
    .byte 0
Landed:
    .byte 0

/* What follows is not kept. */
Begin:
    movw $0x81, %si
1:  lodsb
    cmpb $' ', %al
    je 1b
    cmpb $'\r', %al
    je Install
    WriteTailFile $0x40, $Ticks, $6

Install:
    movw $0x3508, %ax
    int $0x21
    movw %bx, OldTimer
    movw %es, OldTimer+2
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    movw $0, Ticks
    movw $0, Landings
    movw $0, Unmasked
    popw %ds
    cli
    movw $0x2508, %ax
    movw $Tick, %dx
    int $0x21
    /* Channel 0, both bytes, mode 3, a divisor of 256 in place of 65 536. */
    movb $0x36, %al
    outb %al, $0x43
    xorb %al, %al
    outb %al, $0x40
    movb $0x01, %al
    outb %al, $0x40
    sti
    /* The PSP and the code up to here, in paragraphs. */
    movw $Begin+15, %dx
    shrw $4, %dx
    movw $0x3100, %ax
    int $0x21

    .section .note.GNU-stack, "", @progbits
