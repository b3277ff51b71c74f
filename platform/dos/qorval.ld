/* qorval.ld: lays out a DOS MZ executable for a program built with g++ -m16.
 *
 * Two segments follow the 32-byte MZ header in the load module: the code, from
 * offset 0 of CS, and the data, from offset 0 of DS = ES = SS: constants,
 * initialised data, then (not in the file) uninitialised data, the heap and the
 * stack. Pointers are 16-bit offsets in the data segment; code is reached only
 * by near calls. The header has no relocations: DOS adds the load segment to the
 * initial CS and SS, and the start-up code takes DS and ES from SS.
 */
OUTPUT_FORMAT(binary)
ENTRY(_start)

/* HEAP_SIZE comes from the build (--defsym), the same number as the host's arena. */
/* The stack: the deepest use measured is 3,106 bytes (bench/dos_calls.py: a first
   run that installs everything, the second and the uninstall, also with a 60 KB
   WIN.INI and 200 extra fonts); the deepest chain of calls the compiler's frames
   allow, chains no run makes among them, is 3,456 (bench/stack_bound.py). The rest,
   1,152 bytes over that chain, is for hardware interrupts and the Ctrl-Break
   handler, which run on this stack (the critical-error handler has one of its own). */
STACK_SIZE = 4608;

SECTIONS
{
  .mzheader 0 : AT(0) {
    SHORT(0x5A4D)                                   /* 0x00 signature "MZ" */
    SHORT(__file_size % 512)                        /* 0x02 bytes in the last page */
    SHORT((__file_size + 511) / 512)                /* 0x04 pages of 512 bytes */
    SHORT(0)                                        /* 0x06 relocation count */
    SHORT(2)                                        /* 0x08 header paragraphs */
    SHORT((__stack_top - __data_file_end + 15) / 16) /* 0x0A minimum extra paragraphs */
    SHORT(0xFFFF)                                   /* 0x0C maximum extra paragraphs */
    SHORT(__code_paragraphs)                        /* 0x0E initial SS, load-relative */
    SHORT(__stack_top)                              /* 0x10 initial SP */
    SHORT(0)                                        /* 0x12 checksum */
    SHORT(_start)                                   /* 0x14 initial IP */
    SHORT(0)                                        /* 0x16 initial CS, load-relative */
    SHORT(0x1C)                                     /* 0x18 relocation table offset */
    SHORT(0)                                        /* 0x1A overlay number */
    LONG(0)                                         /* 0x1C padding to 32 bytes */
  }

  .text 0 : AT(0x20) {
    *(.start)
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_paragraphs = SIZEOF(.text) / 16;

  /* Offset 0 of the data segment holds no object, so no pointer to one is null. */
  .rodata 0 : AT(0x20 + SIZEOF(.text)) {
    LONG(0) LONG(0) LONG(0) LONG(0)
    *(.rodata .rodata.*)
  }
  /* Each section's place in the file follows its offset in the segment, also when
     its alignment leaves a gap: DOS loads the file as one piece. */
  .data : AT(0x20 + SIZEOF(.text) + ADDR(.data)) { *(.data .data.*) }
  .init_array : AT(0x20 + SIZEOF(.text) + ADDR(.init_array)) { *(.init_array .init_array.* .ctors .ctors.*) }
  __data_file_end = .;
  __file_size = 0x20 + SIZEOF(.text) + __data_file_end;

  .bss (NOLOAD) : {
    . = ALIGN(4);
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __heap_start = ALIGN(16);
  __heap_end = __heap_start + HEAP_SIZE;
  __stack_top = __heap_end + STACK_SIZE;
  /* The PSP's 16 paragraphs, the code, then the data segment up to the stack top. */
  __paragraphs_used = 16 + __code_paragraphs + (__stack_top + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run: keep program-wide values plain")
ASSERT(SIZEOF(.text) <= 0x10000, "code does not fit in one 64 KB segment")
ASSERT(__stack_top <= 0xFFF0, "data, heap and stack do not fit in one 64 KB segment")
