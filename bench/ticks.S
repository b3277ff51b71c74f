# ticks.S: TICKS.COM prints the time as the BIOS tick count (18.2 a second since
# midnight) and the count of PIT channel 0 within the tick, "TICKS COUNT": the
# channel counts 65536 steps of 1/1193182 s down to 0 for each tick, so the time in
# ticks is TICKS + (65536 - COUNT) / 65536. The BIOS runs the channel in mode 3,
# whose count runs down twice a tick; TICKS /S sets mode 2 (one run down a tick,
# the same rate) and prints nothing: once at the start of a session, before the
# times are taken.
    .code16
    .text
    .globl _start
_start:
    cmpb $0, 0x80                 # the command tail's length
    je 2f
    movb $0x34, %al               # channel 0, low and high byte, mode 2, binary
    outb %al, $0x43
    xorb %al, %al                 # 65536 steps: the BIOS's rate
    outb %al, $0x40
    outb %al, $0x40
    jmp 9f
    # The tick count and the channel's count, read again when a tick came between.
2:  pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    movl 0x6C, %ebx               # the BIOS's tick count at 0040:006C
    xorb %al, %al                 # latch channel 0
    outb %al, $0x43
    inb $0x40, %al
    movb %al, %cl
    inb $0x40, %al
    movb %al, %ch
    movl 0x6C, %edx
    popw %ds
    cmpl %ebx, %edx
    jne 2b
    movw %cx, count
    movl %ebx, %eax
    movw $ticks_end, %di
    call decimal
    movzwl count, %eax
    movw $count_end, %di
    call decimal
    movw $line, %dx
    movw $line_end - line, %cx
    movw $1, %bx
    movb $0x40, %ah               # write to standard output
    int $0x21
9:  movw $0x4C00, %ax
    int $0x21

# EAX in decimal, right-aligned in the space that ends at DI (padded with spaces).
decimal:
    movl $10, %ebx
1:  xorl %edx, %edx
    divl %ebx
    addb $'0', %dl
    decw %di
    movb %dl, (%di)
    testl %eax, %eax
    jnz 1b
    ret

count:
    .word 0
line:
    .ascii "          "
ticks_end:
    .ascii " "
    .ascii "     "
count_end:
    .byte 13, 10
line_end:
