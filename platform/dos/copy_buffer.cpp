// copy_buffer.cpp: the copy buffer in memory taken from DOS (function 48h), read
// and written with DS pointing at it. When DOS has less than 512 bytes to give,
// a small buffer in the program's own data stands in.
#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

const uint16_t FallbackSize = 512;

static uint8_t Fallback[FallbackSize];
static uint16_t BufferSegment, BufferOffset, BufferSize;

static uint16_t DataSegment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

static void TakeBuffer() {
    if (BufferSize) return;
    DosRegisters r = {.ax = 0x4800, .bx = DosCopyBufferRoom / 16};
    if (!CallDos(r)) {
        BufferSegment = r.ax;
        BufferSize = DosCopyBufferRoom;
    } else if (r.bx >= FallbackSize / 16) {  // BX: the largest block DOS has
        uint16_t paragraphs = r.bx;
        r = {.ax = 0x4800, .bx = paragraphs};
        if (!CallDos(r)) {
            BufferSegment = r.ax;
            BufferSize = (uint16_t)(paragraphs * 16);
        }
    }
    if (BufferSize == 0) {
        BufferSegment = DataSegment();
        BufferOffset = Near(Fallback);
        BufferSize = FallbackSize;
    }
}

uint16_t DosCopyBufferSize() {
    TakeBuffer();
    return BufferSize;
}

// Calls INT 21h with DS:DX at the copy buffer.
static bool CallDosOnBuffer(DosRegisters& r) {
    TakeBuffer();
    r.dx = BufferOffset;
    uint16_t segment = BufferSegment;
    bool carry;
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 : [segment] "rm"(segment)
                 : "memory");
    return carry;
}

uint16_t DosReadCopyBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    DosRegisters r = {.ax = 0x3F00, .bx = handle, .cx = count};
    bool carry = CallDosOnBuffer(r);
    *done = carry ? 0 : r.ax;
    return carry ? r.ax : 0;
}

uint16_t DosWriteCopyBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    DosRegisters r = {.ax = 0x4000, .bx = handle, .cx = count};
    bool carry = CallDosOnBuffer(r);
    *done = carry ? 0 : r.ax;
    return carry ? r.ax : 0;
}

void DosPeekCopyBuffer(uint16_t from, void* to, uint16_t count) {
    TakeBuffer();
    uint16_t segment = BufferSegment;
    const uint8_t* source = (const uint8_t*)(uintptr_t)(uint16_t)(BufferOffset + from);
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\trep movsb\n\tpopw %%ds"
                 : "+S"(source), "+D"(to), "+c"(count)
                 : [segment] "rm"(segment)
                 : "memory");
}
