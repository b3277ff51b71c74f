# handlers.S: the entry points of the program's INT 23h (Ctrl-Break) and INT 24h
# (critical error) handlers. DOS may enter them with any DS, and INT 24h on its own
# stack, so each takes the program's data segment from HandlerDataSegment (in the
# code segment, set when they are installed) before touching a program value.
    .code16gcc
    .text
    .globl HandlerDataSegment, BreakEntry, CriticalErrorEntry
HandlerDataSegment:
    .word 0

# INT 23h, entered on the program's stack. While breaks are held the break is
# remembered and DOS goes on with the interrupted call (IRET). Otherwise the run
# ends through the program's own exit path, on a fresh stack of its own.
BreakEntry:
    pushw %ds
    pushw %ax
    movw %cs:HandlerDataSegment, %ax
    movw %ax, %ds
    cmpb $0, BreakHeld
    je 1f
    movb $1, BreakPending
    popw %ax
    popw %ds
    iretw
1:  cli
    movw %ax, %ss
    movl $__stack_top, %esp
    sti
    movw %ax, %es
    cld
    calll EndOnBreak

# INT 24h: AH the kind of error and the answers DOS allows, AL the drive, the low
# byte of DI the error's code, BP:SI the device header. The answer goes back in
# AL; every other register is kept. CriticalErrorAnswer runs on a stack of its own
# in the data segment, as the program's C++ code wants SS = DS.
CriticalErrorEntry:
    pushal
    pushw %ds
    pushw %es
    movw %cs:HandlerDataSegment, %bx
    movw %bx, %ds
    movw %ss, HandlerSavedStackSegment
    movl %esp, HandlerSavedStackPointer
    cli
    movw %bx, %ss
    movl $HandlerStackTop, %esp
    sti
    movw %bx, %es
    cld
    movzwl %bp, %ecx
    pushl %ecx
    movzwl %si, %ecx
    pushl %ecx
    movzwl %di, %ecx
    pushl %ecx
    movzwl %ax, %ecx
    pushl %ecx
    calll CriticalErrorAnswer
    cli
    movw HandlerSavedStackSegment, %ss
    movl HandlerSavedStackPointer, %esp
    sti
    popw %es
    popw %ds
    movb %al, %ss:28(%esp)          # AL of the saved EAX (PUSHAD stored EAX last)
    popal
    iretw

    .section .bss
    .balign 4
HandlerSavedStackPointer:
    .skip 4
HandlerSavedStackSegment:
    .skip 2
    .balign 4
HandlerStack:
    .skip 512
HandlerStackTop:
