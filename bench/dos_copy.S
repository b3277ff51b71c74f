# dos_copy.S: DOSCOPY.COM copies one file through DOS as its COPY does, in reads
# and writes of 60 KB (INT 21h 3Fh and 40h) until a read gives nothing: the time
# such a copy of the same files takes is the floor that emulated_time.py puts
# beside the installer's. DOSBox's own COPY is native code and takes no emulated
# time at all, so it cannot be that floor.
#
#   DOSCOPY SOURCE TARGET       ends with 0, or 1 when a call failed
    .code16
    .text
    .globl _start
_start:
    movw $stack_top, %sp
    movzbw 0x80, %cx              # the command tail: the two names
    movw $0x81, %si
    movw $source, %di
    call take_name
    movw $target, %di
    call take_name
    movw $0x3D00, %ax             # the source opened for reading
    movw $source, %dx
    int $0x21
    jc fail
    movw %ax, in_handle
    movb $0x3C, %ah               # the target made (or emptied)
    xorw %cx, %cx
    movw $target, %dx
    int $0x21
    jc fail
    movw %ax, out_handle
    movw %cs, %ax                 # the buffer: the 64 KB after our own segment
    addw $0x1000, %ax
    movw %ax, %ds
copy:
    movb $0x3F, %ah
    movw %cs:in_handle, %bx
    movw $61440, %cx
    xorw %dx, %dx
    int $0x21
    jc fail
    movw %ax, %cx
    jcxz done
    movb $0x40, %ah
    movw %cs:out_handle, %bx
    int $0x21
    jc fail
    jmp copy
done:
    movw %cs, %ax
    movw %ax, %ds
    movb $0x3E, %ah
    movw in_handle, %bx
    int $0x21
    movb $0x3E, %ah
    movw out_handle, %bx
    int $0x21
    movw $0x4C00, %ax
    int $0x21
fail:
    movw $0x4C01, %ax
    int $0x21

# The next name of the tail at SI (CX bytes left) into DI, zero-ended.
take_name:
1:  jcxz 3f                       # leading spaces
    cmpb $' ', (%si)
    jne 2f
    incw %si
    decw %cx
    jmp 1b
2:  jcxz 3f                       # up to a space or the tail's CR
    lodsb
    decw %cx
    cmpb $' ', %al
    je 3f
    cmpb $13, %al
    je 3f
    stosb
    jmp 2b
3:  movb $0, (%di)
    ret

in_handle: .word 0
out_handle: .word 0
source: .space 80
target: .space 80
    .space 256
stack_top:
