# errfile.S: ERRFILE.COM runs a program through EXEC (4B00h) with its standard
# error (handle 2) on a file, which COMMAND.COM cannot redirect, and ends with
# the program's exit code. Standard input and output stay as they are given.
#
#   ERRFILE FILE PROGRAM.EXE [tail]    FILE made afresh; PROGRAM with its extension
    .code16
    .text
    .globl _start
_start:
    movw $stack_top, %sp
    movw $image_end + 15, %bx        # keep the image and the stack
    shrw $4, %bx
    movb $0x4A, %ah
    int $0x21

    # The two names (zero-ended) and the program's tail (a length byte, the bytes,
    # CR) from our own command tail at 80h.
    movzbw 0x80, %cx
    movw $0x81, %si
    movw $error_file, %di
    call take_word
    movw $program, %di
    call take_word
    movw $tail + 1, %di
    movb %cl, tail
    rep movsb
    movb $13, (%di)

    # Handle 2 becomes the file.
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $error_file, %dx
    int $0x21
    jc 9f
    movw %ax, %bx
    movb $0x46, %ah
    movw $2, %cx
    int $0x21
    movb $0x3E, %ah
    int $0x21

    movw %cs, block_tail + 2
    movw %cs, block_fcb1 + 2
    movw %cs, block_fcb2 + 2
    movw %sp, saved_sp
    movw $0x4B00, %ax
    movw $program, %dx
    movw $exec_block, %bx
    int $0x21
    cli                              # EXEC keeps no register
    movw %cs, %bx
    movw %bx, %ss
    movw %cs:saved_sp, %sp
    sti
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    jc 9f
    movb $0x4D, %ah                  # the program's exit code
    int $0x21
    movb $0x4C, %ah
    int $0x21
9:  movw $0x4CFF, %ax                # no file, or no program: 255
    int $0x21

# One word of the tail at SI (CX bytes left) into DI, zero-ended; leading spaces
# skipped, the space after it left in the tail.
take_word:
1:  jcxz 2f
    cmpb $' ', (%si)
    jne 2f
    incw %si
    decw %cx
    jmp 1b
2:  jcxz 3f
    cmpb $' ', (%si)
    je 3f
    movsb
    decw %cx
    jmp 2b
3:  movb $0, (%di)
    ret

exec_block:
    .word 0                          # the environment: a copy of ours
block_tail:
    .word tail, 0
block_fcb1:
    .word 0x5C, 0
block_fcb2:
    .word 0x6C, 0
saved_sp: .word 0
error_file: .space 80
program: .space 80
tail: .space 130
    .space 256
stack_top:
image_end:
