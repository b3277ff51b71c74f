# start.S: entry of QORVAL.EXE. DOS enters with CS:IP and SS:SP from the MZ header
# (SS is the data segment) and DS = ES = the PSP. The start-up gives the memory
# beyond the stack back to DOS, points DS and ES at the data segment, clears the
# uninitialised data and calls the program.
    .code16gcc
    .section .start, "ax"
    .globl _start
_start:
    cld
    movw %es, %dx                   # PSP segment
    movw $__paragraphs_used, %bx    # PSP, code, data, heap and stack
    movb $0x4A, %ah                 # resize memory block ES to BX paragraphs
    int $0x21
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp                # 32-bit addressing needs the high word clear
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw %dx, PspSegment
    calll DosStartUp                # the program's own handlers and glyphs
    calll ProgramMain
    movw $0x4C00, %ax
    int $0x21
