# keys_and_screen.S: two small programs for a DOS program that reads its keys from
# the keyboard and writes on the screen, run without a person:
#   KEYS.COM ABC    puts the keys A, B, C into the BIOS keyboard buffer (INT 16h
#                   05h), at most 15; "^" stands for Ctrl-C
#   SCREEN.COM      writes the text screen as it stands (80x25 cells of a character
#                   and its attribute, B800:0000) to Y:\SCREEN.BIN
# Both are this one image, built at 100h: with keys in its command tail it puts
# them in the buffer, without any it writes the screen out.
    .code16
    .text
    .globl _start
_start:
    movw $0x82, %si                  # the tail after its leading space
    cmpb $1, 0x80
    jbe screen                       # no tail: SCREEN.COM
1:  lodsb
    cmpb $13, %al
    je 9f
    xorw %cx, %cx
    movb %al, %cl
    cmpb $'^', %al
    jne 2f
    movb $3, %cl
2:  movb $0x05, %ah
    int $0x16
    jmp 1b
9:  ret

screen:
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $screen_file, %dx
    int $0x21
    jc 9b
    movw %ax, %bx
    pushw %ds
    movw $0xB800, %ax
    movw %ax, %ds
    xorw %dx, %dx
    movw $4000, %cx
    movb $0x40, %ah
    int $0x21
    popw %ds
    movb $0x3E, %ah
    int $0x21
    ret

screen_file: .asciz "Y:\\SCREEN.BIN"
