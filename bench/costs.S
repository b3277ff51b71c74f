# costs.S: COSTS.COM times what a run is made of, each item repeated for about
# 36 ticks of the BIOS tick count, and writes one line per item to standard output:
# "NAME REPEATS UNITS TICKS", UNITS the bytes (or calls) of one repeat.
# The file calls work on C:\COSTS.TMP, which it makes and deletes.
    .code16
    .text
    .globl _start
_start:
    movw $stack_top, %sp
    movw $image_end + 15, %bx
    shrw $4, %bx
    movw %cs, %ax
    addw %bx, %ax
    movw %ax, far_segment            # 64 KB beyond the image for the string items
    addw $0x1000, %bx
    movb $0x4A, %ah
    int $0x21
    jc quit

    # A file of 61,440 bytes to read from.
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $file_name, %dx
    int $0x21
    jc quit
    movw %ax, handle
    movw %ax, %bx
    movw $61440, %cx
    xorw %dx, %dx
    pushw %ds
    movw far_segment, %ds
    movb $0x40, %ah
    int $0x21
    popw %ds

    movw $items, %si
next_item:
    lodsw                            # the item's routine, 0 at the end
    testw %ax, %ax
    jz done
    movw %ax, routine
    lodsw
    movw %ax, repeats
    lodsw
    movw %ax, units
    lodsw
    movw %ax, name
    pushw %si
    call ticks
    movl %eax, started
    movw repeats, %cx
1:  pushw %cx
    call *routine
    popw %cx
    loop 1b
    call ticks
    subl started, %eax
    movl %eax, elapsed
    call report
    popw %si
    jmp next_item

done:
    movb $0x3E, %ah
    movw handle, %bx
    int $0x21
    movb $0x41, %ah
    movw $file_name, %dx
    int $0x21
quit:
    movw $0x4C00, %ax
    int $0x21

# EAX = the BIOS tick count.
ticks:
    xorb %ah, %ah
    int $0x1A
    movw %cx, %ax
    shll $16, %eax
    movw %dx, %ax
    ret

# "NAME REPEATS UNITS TICKS" and CR LF on standard output.
report:
    movw name, %si
    movw $line, %di
1:  lodsb
    testb %al, %al
    jz 2f
    stosb
    jmp 1b
2:  movzwl repeats, %eax
    call put_number
    movzwl units, %eax
    call put_number
    movl elapsed, %eax
    call put_number
    movw $0x0A0D, %ax
    stosw
    movw %di, %cx
    subw $line, %cx
    movw $line, %dx
    movw $1, %bx
    movb $0x40, %ah
    int $0x21
    ret

# A space and EAX in decimal at DI.
put_number:
    movl %eax, %edx
    movb $' ', %al
    stosb
    movw $digits_end, %bx
    movl $10, %ecx
1:  movl %edx, %eax
    xorl %edx, %edx
    divl %ecx
    addb $'0', %dl
    decw %bx
    movb %dl, (%bx)
    movl %eax, %edx
    testl %eax, %eax
    jnz 1b
1:  movb (%bx), %al
    stosb
    incw %bx
    cmpw $digits_end, %bx
    jb 1b
    ret

# The items. Each string item works on 60,000 bytes of the far segment.
nothing:
    ret

instructions:                        # 1,000 plain register instructions
    movw $250, %cx
1:  addw %ax, %bx
    addw %bx, %dx
    addw %dx, %ax
    loop 1b
    ret

words32:                             # 1,000 instructions: 500 of them 32-bit additions, 250 from memory
    movw $250, %cx
    xorw %si, %si
    pushw %ds
    movw far_segment, %ds
1:  addl (%si), %eax
    addl %eax, %edx
    addw $4, %si
    loop 1b
    popw %ds
    ret

multiplies:                          # 1,000 instructions: 500 32-bit multiplies and loops
    movw $500, %cx
1:  imull $16777619, %eax, %eax
    loop 1b
    ret

move_bytes:
    call far_pointers
    rep movsb
    jmp far_end

move_dwords:
    call far_pointers
    shrw $2, %cx
    rep movsl
    jmp far_end

scan_bytes:
    call far_pointers
    movb $13, %al                    # no such byte in the segment: the whole length
    repne scasb
    jmp far_end

compare_bytes:
    call far_pointers
    xorw %si, %si
    repe cmpsb                       # the same bytes: the whole length
    jmp far_end

far_frame:                           # what the string items do around their one instruction
    call far_pointers
    movw $32, %cx
    jmp far_end

scan_32_bytes:                       # a scan that stops at its 32nd byte, a line's length
    call far_pointers
    movb $0, %al                     # the segment's first bytes are the file's: 0 at offset 31
    movb %al, %es:31
    movw $32, %cx
    repne scasb
    jmp far_end

move_32_dwords:                      # 128 bytes by double words, a block's piece
    call far_pointers
    movw $32, %cx
    rep movsl
    jmp far_end

# DS = ES = the far segment, SI = DI = 0, CX = 60,000, AL 13; the direction up.
far_pointers:
    popw %bx
    pushw %ds
    pushw %es
    movw far_segment, %ax
    movw %ax, %ds
    movw %ax, %es
    xorw %si, %si
    xorw %di, %di
    movw $60000, %cx
    movb $13, %al
    jmp *%bx
far_end:
    popw %es
    popw %ds
    ret

seek_start:
    movw $0x4200, %ax
    movw handle, %bx
    xorw %cx, %cx
    xorw %dx, %dx
    int $0x21
    ret

read_64:
    call seek_start
    movw $64, %cx
    jmp read_far
read_512:
    call seek_start
    movw $512, %cx
    jmp read_far
read_2048:
    call seek_start
    movw $2048, %cx
    jmp read_far
read_8192:
    call seek_start
    movw $8192, %cx
    jmp read_far
read_32768:
    call seek_start
    movw $32768, %cx
    jmp read_far
read_61440:
    call seek_start
    movw $61440, %cx
read_far:
    movb $0x3F, %ah
    jmp transfer
write_2048:
    call seek_start
    movw $2048, %cx
    jmp write_far
write_8192:
    call seek_start
    movw $8192, %cx
write_far:
    movb $0x40, %ah
transfer:
    movw handle, %bx
    xorw %dx, %dx
    pushw %ds
    movw far_segment, %ds
    int $0x21
    popw %ds
    ret

open_close:
    movw $0x3D00, %ax
    movw $file_name, %dx
    int $0x21
    movw %ax, %bx
    movb $0x3E, %ah
    int $0x21
    ret

attributes:
    movw $0x4300, %ax
    movw $file_name, %dx
    int $0x21
    ret

device_word:
    movw $0x4400, %ax
    movw handle, %bx
    int $0x21
    ret

# routine, repeats, units of one repeat, name
items:                               # each about 2 s (36 ticks) at 3000 cycles a ms
    .word nothing, 60000, 1, name_nothing
    .word instructions, 6000, 1000, name_instructions
    .word words32, 6000, 1000, name_words32
    .word multiplies, 6000, 1000, name_multiplies
    .word move_bytes, 100, 60000, name_move_bytes
    .word move_dwords, 400, 60000, name_move_dwords
    .word scan_bytes, 2000, 60000, name_scan_bytes
    .word compare_bytes, 2000, 60000, name_compare_bytes
    .word far_frame, 60000, 1, name_far_frame
    .word scan_32_bytes, 60000, 32, name_scan_32
    .word move_32_dwords, 60000, 128, name_move_32
    .word seek_start, 40000, 1, name_seek
    .word read_64, 20000, 64, name_read_64
    .word read_512, 5000, 512, name_read_512
    .word read_2048, 3000, 2048, name_read_2048
    .word read_8192, 3000, 8192, name_read_8192
    .word read_32768, 3000, 32768, name_read_32768
    .word read_61440, 3000, 61440, name_read_61440
    .word write_2048, 3000, 2048, name_write_2048
    .word write_8192, 3000, 8192, name_write_8192
    .word open_close, 40000, 1, name_open_close
    .word attributes, 40000, 1, name_attributes
    .word device_word, 40000, 1, name_device_word
    .word 0

name_nothing: .asciz "call"
name_instructions: .asciz "instruction"
name_words32: .asciz "add32-loop"
name_multiplies: .asciz "imul32-loop"
name_move_bytes: .asciz "rep-movsb-byte"
name_move_dwords: .asciz "rep-movsd-byte"
name_scan_bytes: .asciz "repne-scasb-byte"
name_compare_bytes: .asciz "repe-cmpsb-byte"
name_far_frame: .asciz "string-item-frame"
name_scan_32: .asciz "repne-scasb-32-byte"
name_move_32: .asciz "rep-movsd-128-byte"
name_seek: .asciz "seek-42h"
name_read_64: .asciz "read-64"
name_read_512: .asciz "read-512"
name_read_2048: .asciz "read-2048"
name_read_8192: .asciz "read-8192"
name_read_32768: .asciz "read-32768"
name_read_61440: .asciz "read-61440"
name_write_2048: .asciz "write-2048"
name_write_8192: .asciz "write-8192"
name_open_close: .asciz "open-close"
name_attributes: .asciz "attributes-43h"
name_device_word: .asciz "device-word-4400h"
file_name: .asciz "C:\\COSTS.TMP"

    .balign 4
routine: .word 0
repeats: .word 0
units: .word 0
name: .word 0
handle: .word 0
far_segment: .word 0
started: .long 0
elapsed: .long 0
line: .space 80
digits: .space 12
digits_end:
    .space 512
stack_top:
image_end:
