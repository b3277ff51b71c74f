# count21.S: COUNT21.COM hooks INT 21h, runs a program through EXEC (4B00h) and
# writes what the program asked of DOS to Y:\COUNTS.BIN:
#   1024 bytes  calls by function (AH), 256 double words
#      2 bytes  entries in the transfer log
#      2 bytes  the program's PSP segment (from its resize call, 4Ah)
#      2 bytes  the paragraphs it resized its block to
#      4 bytes  per call, in order: function (AH), BL (the handle of a handle call),
#               and for a read (3Fh) or write (40h) the bytes DOS moved, else FFFFh
# Before the EXEC it fills all free memory with the byte A5h, and afterwards it
# writes the program's block (PSP onwards, as resized) to Y:\MEMORY.BIN, so the
# bytes the program never touched (its unused stack and heap) still read A5h.
#
#   COUNT21 PROGRAM.EXE [tail]    runs PROGRAM.EXE from the current directory
    .code16
    .include "exec_child.inc"
    .text
    .globl _start
_start:
    movw $stack_top, %sp
    movw $image_end + 15, %bx        # keep the image, the log and the stack
    shrw $4, %bx
    movb $0x4A, %ah
    int $0x21

    take_program_from_tail

    # Fill all free memory with A5h.
    movw $0xFFFF, %bx
    movb $0x48, %ah
    int $0x21                        # fails: BX = the largest free block
    movb $0x48, %ah
    int $0x21
    jc 7f
    movw %ax, %dx                    # DX = block, BX = paragraphs left
    pushw %ax
5:  testw %bx, %bx
    jz 6f
    movw $0x800, %cx                 # 32 KB at a time
    cmpw %cx, %bx
    jae 8f
    movw %bx, %cx
8:  subw %cx, %bx
    movw %dx, %es
    addw %cx, %dx
    shlw $3, %cx                     # paragraphs to words
    xorw %di, %di
    movw $0xA5A5, %ax
    rep stosw
    jmp 5b
6:  popw %es
    movb $0x49, %ah
    int $0x21
7:  pushw %cs
    popw %es

    # Hook INT 21h.
    movw $0x3521, %ax
    int $0x21
    movw %bx, old21
    movw %es, old21 + 2
    pushw %cs
    popw %es
    movw $0x2521, %ax
    movw $handler, %dx
    int $0x21

    # EXEC, past the hook, so the EXEC itself is not counted.
    prepare_exec
    movw $0x4B00, %ax
    movw $program, %dx
    movw $exec_block, %bx
    pushf
    lcall *old21
    back_from_exec
    movw %ax, exec_error             # AX is the error code when CF was set

    # Unhook, past the hook.
    pushw %ds
    movw $0x2521, %ax
    movw old21, %dx
    movw old21 + 2, %ds
    pushf
    lcall *%cs:old21
    popw %ds

    # Y:\COUNTS.BIN: the counts, the three words and the log.
    movw $counts_name, %dx
    movw $counts, %si
    movw log_count, %cx
    shlw $2, %cx
    addw $1024 + 6, %cx
    call write_file

    # Y:\MEMORY.BIN: the program's block.
    cmpw $0, child_psp
    je 9f
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $memory_name, %dx
    int $0x21
    jc 9f
    movw %ax, %bx
    movw child_psp, %dx              # DX = segment to write from
    movw child_paragraphs, %si       # SI = paragraphs left
10: testw %si, %si
    jz 11f
    movw $0x800, %cx
    cmpw %cx, %si
    jae 12f
    movw %si, %cx
12: subw %cx, %si
    pushw %cx
    shlw $4, %cx
    pushw %ds
    movw %dx, %ds
    pushw %dx
    xorw %dx, %dx
    movb $0x40, %ah
    int $0x21
    popw %dx
    popw %ds
    popw %cx
    addw %cx, %dx
    jmp 10b
11: movb $0x3E, %ah
    int $0x21

9:  movb $0x4D, %ah                  # the program's exit code
    int $0x21
    movb $0x4C, %ah
    int $0x21

# Creates the file named at DX and writes CX bytes from SI.
write_file:
    pushw %cx
    movb $0x3C, %ah
    xorw %cx, %cx
    int $0x21
    popw %cx
    jc 1f
    movw %ax, %bx
    movw %si, %dx
    movb $0x40, %ah
    int $0x21
    movb $0x3E, %ah
    int $0x21
1:  ret

# The hook: counts and logs the call; a read or write is logged with what DOS
# moved, after it returns.
handler:
    cmpb $0x4A, %ah
    jne 1f
    movw %bx, %cs:child_paragraphs
    movw %es, %cs:child_psp
1:  pushw %bx
    movzbw %ah, %bx
    shlw $2, %bx
    addl $1, %cs:counts(%bx)
    popw %bx
    movb %ah, %cs:last_function
    movb %bl, %cs:last_handle
    cmpb $0x3F, %ah
    je 2f
    cmpb $0x40, %ah
    je 2f
    pushw %ax
    movw $0xFFFF, %ax
    call log_call
    popw %ax
    ljmp *%cs:old21
2:  pushf
    lcall *%cs:old21
    pushf
    jc 3f
    call log_call
3:  popf
    lret $2

# Logs last_function and last_handle with AX; changes no register.
log_call:
    pushw %bx
    movw %cs:log_count, %bx
    cmpw $LOG_ROOM, %bx
    jae 1f
    incw %cs:log_count
    shlw $2, %bx
    movw %ax, %cs:log + 2(%bx)
    pushw %ax
    movb %cs:last_function, %al
    movb %al, %cs:log(%bx)
    movb %cs:last_handle, %al
    movb %al, %cs:log + 1(%bx)
    popw %ax
1:  popw %bx
    ret

    .set LOG_ROOM, 4096
counts_name: .asciz "Y:\\COUNTS.BIN"
memory_name: .asciz "Y:\\MEMORY.BIN"
    exec_data
old21: .word 0, 0
exec_error: .word 0
last_function: .byte 0
last_handle: .byte 0
    .balign 4
counts: .space 1024
log_count: .word 0
child_psp: .word 0
child_paragraphs: .word 0
log: .space 4 * LOG_ROOM
    .space 512
stack_top:
image_end:
