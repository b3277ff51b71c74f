# ticks.S: TICKS.COM prints the BIOS tick count (18.2 a second since midnight).
    .code16
    .text
    .globl _start
_start:
    xorb %ah, %ah
    int $0x1A                 # CX:DX = ticks
    movw %cx, %ax
    shll $16, %eax
    movw %dx, %ax             # EAX = ticks
    movw $digits_end, %di
    movl $10, %ebx
1:  xorl %edx, %edx
    divl %ebx
    addb $'0', %dl
    decw %di
    movb %dl, (%di)
    testl %eax, %eax
    jnz 1b
    movw %di, %dx
    movw $digits_end + 2, %cx
    subw %di, %cx
    movw $1, %bx
    movb $0x40, %ah           # write to standard output
    int $0x21
    movw $0x4C00, %ax
    int $0x21
digits:
    .space 10
digits_end:
    .byte 13, 10, '$'
