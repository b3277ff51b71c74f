// dos_calls.h: the INT 21h call shape of the DOS port, and the few helpers every
// file of it shares (private to platform/dos).
#ifndef QORVAL_DOS_CALLS_H
#define QORVAL_DOS_CALLS_H

#include <stdint.h>

// The registers a DOS call takes and gives back. DS and ES always hold the
// program's own segment, so every pointer is a plain offset in it.
struct DosRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Calls INT 21h. Returns the carry flag: true when DOS reports an error, whose
// code is then in ax. One function for the whole port, not a copy in every file.
bool CallDos(DosRegisters& r);

// The result of a call: 0, or the DOS error code in ax when the carry is set.
static inline uint16_t ErrorCode(bool carry, const DosRegisters& r) { return carry ? r.ax : 0; }

// Bit 7 of a handle's device information word: the handle is a character device.
const uint16_t InfoIsDevice = 0x80;

// IOCTL 4400h: the device information word of a handle; false when DOS gives none.
// A device has bit 7 set, and bit 0 for the console's input device, bit 1 for its
// output device; a file has bit 7 clear and its drive (0 = A:) in bits 0-5.
bool DeviceInformation(uint16_t handle, uint16_t* info);

// The device information word of a device's handle, 0 for a file (or no answer).
uint16_t DeviceBits(uint16_t handle);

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

#endif
