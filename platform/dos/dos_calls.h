// dos_calls.h: the INT 21h call shape shared by the DOS port (private to platform/dos).
#ifndef QORVAL_DOS_CALLS_H
#define QORVAL_DOS_CALLS_H

#include <stdint.h>

// The registers a DOS call takes and gives back. DS and ES always hold the
// program's own segment, so every pointer is a plain offset in it.
struct DosRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Calls INT 21h. Returns the carry flag: true when DOS reports an error, whose
// code is then in ax.
static inline bool CallDos(DosRegisters& r) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx),
                   "+S"(r.si), "+D"(r.di)
                 :
                 : "memory");
    return carry;
}

// IOCTL 4400h: the device information word of a handle, 0 when it is a file.
// Bit 0 marks the console's input device, bit 1 its output device.
static inline uint16_t DeviceBits(uint16_t handle) {
    DosRegisters r = {.ax = 0x4400, .bx = handle};
    if (CallDos(r) || !(r.dx & 0x80)) return 0;
    return r.dx;
}

// The offset of an object in the program's segment.
static inline uint16_t Near(const void* p) { return (uint16_t)(uintptr_t)p; }

// Reads one byte at seg:offset, outside the program's own segment.
static inline uint8_t PeekFar(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "b"(offset));
    return value;
}

// Segment of the program segment prefix, saved by the start-up code.
extern "C" uint16_t PspSegment;

#endif
