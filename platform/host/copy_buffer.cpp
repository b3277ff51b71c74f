// copy_buffer.cpp: the copy and check buffers as plain arrays, read and written
// through the host's own file calls.
#include <cstring>

#include "platform/platform.h"

static uint8_t Buffer[DosCopyBufferRoom], Check[DosCopyBufferRoom];

uint16_t DosCopyBufferSize() { return DosCopyBufferRoom; }

uint16_t DosReadCopyBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    return DosRead(handle, Buffer, count, done);
}

uint16_t DosWriteCopyBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    return DosWrite(handle, Buffer, count, done);
}

void DosPeekCopyBuffer(uint16_t from, void* to, uint16_t count) { std::memcpy(to, Buffer + from, count); }

uint16_t DosReadCheckBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    return DosRead(handle, Check, count, done);
}

bool DosCheckBufferMatches(uint16_t count) { return std::memcmp(Buffer, Check, count) == 0; }
