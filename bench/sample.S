# sample.S: SAMPLE.COM runs a program through EXEC (4B00h) with the timer set to
# about 2,000 interrupts a second, and at each one notes where the program was:
# the offset of the interrupted instruction when it was in the program's code
# segment (its PSP segment + 10h, learned from its resize call, 4Ah), else one
# count for code outside it (DOS and the BIOS, which DOSBox answers in its own
# code at F000h). The BIOS tick count keeps its pace: the old handler runs at the
# old rate. Afterwards it writes Y:\SAMPLES.BIN:
#   65536 bytes  samples by offset / 2 in the code segment, 32768 words
#       4 bytes  samples outside it
#
#   SAMPLE PROGRAM.EXE [tail]    runs PROGRAM.EXE from the current directory
    .code16
    .include "exec_child.inc"
    .text
    .globl _start
    .set DIVISOR, 596                # 1,193,182 Hz / 596: about 2,002 a second
_start:
    movw $stack_top, %sp
    movw $image_end + 15, %bx        # keep the image and the stack, then 64 KB of counts
    shrw $4, %bx
    movw %cs, %ax
    addw %bx, %ax
    movw %ax, counts_segment
    addw $0x1000, %bx
    movb $0x4A, %ah
    int $0x21
    jc 9f
    movw counts_segment, %es         # the counts start at 0
    xorw %di, %di
    movw $0x8000, %cx
    xorw %ax, %ax
    rep stosw
    pushw %cs
    popw %es

    take_program_from_tail

    # Hook INT 21h (for the resize that names the program's segment) and INT 08h.
    movw $0x3521, %ax
    int $0x21
    movw %bx, old21
    movw %es, old21 + 2
    movw $0x3508, %ax
    int $0x21
    movw %bx, old08
    movw %es, old08 + 2
    pushw %cs
    popw %es
    movw $0x2521, %ax
    movw $handler21, %dx
    int $0x21
    movw $0x2508, %ax
    movw $handler08, %dx
    int $0x21
    movw $DIVISOR, %ax
    call set_timer

    prepare_exec
    movw $0x4B00, %ax
    movw $program, %dx
    movw $exec_block, %bx
    int $0x21
    back_from_exec

    xorw %ax, %ax                    # 0: the BIOS's own 65,536
    call set_timer
    pushw %ds
    movw $0x2508, %ax
    lds old08, %dx
    int $0x21
    popw %ds
    pushw %ds
    movw $0x2521, %ax
    lds old21, %dx
    int $0x21
    popw %ds

    # Y:\SAMPLES.BIN: the counts by offset (two writes of 32 KB), then the rest.
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $samples_name, %dx
    int $0x21
    jc 9f
    movw %ax, %bx
    pushw %ds
    movw counts_segment, %ds
    movw $0x8000, %cx
    xorw %dx, %dx
    movb $0x40, %ah
    int $0x21
    movw $0x8000, %cx
    movw $0x8000, %dx
    movb $0x40, %ah
    int $0x21
    popw %ds
    movw $4, %cx
    movw $outside, %dx
    movb $0x40, %ah
    int $0x21
    movb $0x3E, %ah
    int $0x21
9:  movb $0x4D, %ah                  # the program's exit code
    int $0x21
    movb $0x4C, %ah
    int $0x21

# PIT channel 0, mode 3, divisor AX.
set_timer:
    pushw %ax
    cli
    movb $0x36, %al
    outb %al, $0x43
    popw %ax
    outb %al, $0x40
    movb %ah, %al
    outb %al, $0x40
    sti
    ret

handler21:
    cmpb $0x4A, %ah
    jne 1f
    pushw %ax
    movw %es, %ax
    addw $0x10, %ax
    movw %ax, %cs:program_cs
    popw %ax
1:  ljmp *%cs:old21

# The interrupted IP and CS are at SS:SP on entry.
handler08:
    pushw %bp
    movw %sp, %bp
    pushw %ax
    pushw %bx
    movw 4(%bp), %ax
    cmpw %cs:program_cs, %ax
    jne 1f
    movw 2(%bp), %bx
    andw $0xFFFE, %bx
    pushw %ds
    movw %cs:counts_segment, %ds
    cmpw $0xFFFF, (%bx)
    je 4f
    incw (%bx)
4:  popw %ds
    jmp 2f
1:  addl $1, %cs:outside
2:  addw $DIVISOR, %cs:pace
    jc 3f                            # the old rate's tick: the BIOS's handler
    movb $0x20, %al
    outb %al, $0x20
    popw %bx
    popw %ax
    popw %bp
    iret
3:  popw %bx
    popw %ax
    popw %bp
    ljmp *%cs:old08

samples_name: .asciz "Y:\\SAMPLES.BIN"
    exec_data
old21: .word 0, 0
old08: .word 0, 0
program_cs: .word 0xFFFF
counts_segment: .word 0
pace: .word 0
    .balign 4
outside: .long 0
    .space 512
stack_top:
image_end:
