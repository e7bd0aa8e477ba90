/* DOVRIN.EXE: an MZ header, then code, data and stack in one 64 KiB segment (tiny model). The
   header needs no relocations: the start-up sets every segment register from CS. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(DosStart)

StackSize = 4096;

SECTIONS
{
    /* Linked out of the way, placed at the start of the file. */
    .header 0x10000 : AT(0)
    {
        SHORT(0x5A4D)                             /* "MZ" */
        SHORT((ImageEnd + 32) % 512)              /* bytes in the last page */
        SHORT((ImageEnd + 32 + 511) / 512)        /* pages in the file */
        SHORT(0)                                  /* relocations */
        SHORT(2)                                  /* header paragraphs */
        SHORT((StackTop - ImageEnd + 15) / 16)    /* paragraphs needed after the image */
        SHORT((StackTop - ImageEnd + 15) / 16)    /* and no more */
        SHORT(0)                                  /* SS, relative to the image */
        SHORT(StackTop)                           /* SP */
        SHORT(0)                                  /* checksum */
        SHORT(DosStart)                           /* IP */
        SHORT(0)                                  /* CS, relative to the image */
        SHORT(28)                                 /* relocation table */
        SHORT(0)                                  /* overlay */
        LONG(0)
    }

    .text 0 : AT(32)
    {
        *(.startup)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        ImageEnd = .;
    }

    .bss ImageEnd (NOLOAD) :
    {
        BssStart = .;
        *(.bss .bss.*)
        *(COMMON)
        BssEnd = .;
    }
    StackBottom = ALIGN(BssEnd, 16);
    StackTop = StackBottom + StackSize;

    /* Nothing runs before the entry point: a global constructor would be silently skipped. */
    .init_array (NOLOAD) : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "a global constructor: make the definition constinit")
    ASSERT(StackTop <= 0xFFF0, "code, data and stack do not fit in one 64 KiB segment")
    ASSERT(ImageEnd + 32 < 16384, "the executable has grown past 16 KiB")
    /* A program that sets LoadLimit (--defsym) loads in that many bytes: the PSP, the image
       and the minimum after it. */
    PROVIDE(LoadLimit = 0x10000);
    ASSERT(256 + StackTop <= LoadLimit, "the program needs more memory than its LoadLimit")

    /* The C library's names for the functions in libc.cpp. */
    memcpy = DosMemcpy;
    memmove = DosMemmove;
    memset = DosMemset;
    memcmp = DosMemcmp;
    memchr = DosMemchr;
    strlen = DosStrlen;
    strcmp = DosStrcmp;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .dtors) }
}
