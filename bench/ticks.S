# ticks.S: TICKS.COM reads the time as the BIOS tick count (18.2 a second since
# midnight) and the count of PIT channel 0 within the tick: the channel counts
# 65536 steps of 1/1193182 s down to 0 for each tick, so the time in ticks is
# TICKS + (65536 - COUNT) / 65536. The BIOS runs the channel in mode 3, whose count
# runs down twice a tick; TICKS /S sets mode 2 (one run down a tick, the same rate)
# and prints nothing: once at the start of a session, before the times are taken.
#
#   TICKS                       prints the time, "TICKS COUNT"
#   TICKS /S                    sets mode 2
#   TICKS PROGRAM.EXE [tail]    runs the program through EXEC (4B00h) and writes
#                               the time just before and just after it to
#                               Y:\TIME.TXT, "TICKS COUNT TICKS COUNT": a run timed
#                               to about a microsecond, without the shell's loading
#                               of TICKS itself
    .code16
    .include "exec_child.inc"
    .text
    .globl _start
_start:
    movw $stack_top, %sp
    movzbw 0x80, %cx              # the command tail's length
    movw $0x81, %si
1:  jcxz print                    # no tail, or spaces only: print the time
    lodsb
    decw %cx
    cmpb $' ', %al
    je 1b
    cmpb $'/', %al
    jne run
    movb $0x34, %al               # channel 0, low and high byte, mode 2, binary
    outb %al, $0x43
    xorb %al, %al                 # 65536 steps: the BIOS's rate
    outb %al, $0x40
    outb %al, $0x40
    jmp exit

print:
    movw $line, %di
    call read_time
    movw $line, %dx
    movw $line_end - line, %cx
    movw $1, %bx
    movb $0x40, %ah               # write to standard output
    int $0x21
    jmp exit

run:
    movw $image_end + 15, %bx     # keep the image and the stack, the rest for the program
    shrw $4, %bx
    movb $0x4A, %ah
    int $0x21
    take_program_from_tail
    prepare_exec
    movw $line, %di
    call read_time
    movw $0x4B00, %ax
    movw $program, %dx
    movw $exec_block, %bx
    int $0x21
    back_from_exec
    movw $line_end, %di
    call read_time
    movb $0x3C, %ah               # Y:\TIME.TXT: both times
    xorw %cx, %cx
    movw $time_name, %dx
    int $0x21
    jc exit
    movw %ax, %bx
    movw $line, %dx
    movw $times_end - line, %cx
    movb $0x40, %ah
    int $0x21
    movb $0x3E, %ah
    int $0x21
exit:
    movw $0x4C00, %ax
    int $0x21

# The tick count and the channel's count, read again when a tick came between,
# in decimal into the line of 18 bytes at DI.
read_time:
    pushw %di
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
    popw %di
    pushw %di
    pushw %cx
    movl %ebx, %eax
    addw $10, %di                 # the ticks end at the 11th byte
    call decimal
    popw %ax
    popw %di
    movzwl %ax, %eax
    addw $16, %di                 # the count ends at the 17th
    jmp decimal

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

time_name: .asciz "Y:\\TIME.TXT"
line:
    .ascii "                "
    .byte 13, 10
line_end:
    .ascii "                "
    .byte 13, 10
times_end:
    exec_data
    .space 256
stack_top:
image_end:
