// copy_buffer.cpp: the copy and check buffers in one block of memory taken from
// DOS (function 48h), read and written with DS pointing at them. When DOS has
// less than 256 bytes to give, a small block in the program's own data stands in.
// Between their own uses, the check buffer holds what DosRead has read ahead and
// the copy buffer what DosWrite has written behind (copy_buffer.h).
#include "platform/dos/copy_buffer.h"

#include "platform/dos/dos_calls.h"
#include "platform/dos/parked_file.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

const uint16_t FallbackSize = 128;  // each of the two buffers

static uint8_t Fallback[2 * FallbackSize];
static uint16_t CopySegment, CheckSegment, BufferOffset, BufferSize;

static uint16_t DataSegment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

static void TakeBuffer() {
    if (BufferSize) return;
    uint16_t paragraphs = 2 * (DosCopyBufferRoom / 16);
    DosRegisters r = {.ax = 0x4800, .bx = paragraphs};
    if (CallDos(r)) {  // BX: the largest block DOS has; both buffers share it
        paragraphs = r.bx & ~1u;
        r = {.ax = 0x4800, .bx = paragraphs};
        if (paragraphs < 2 * FallbackSize / 16 || CallDos(r)) paragraphs = 0;
    }
    if (paragraphs) {
        CopySegment = r.ax;
        CheckSegment = (uint16_t)(r.ax + paragraphs / 2);
        BufferOffset = 0;
        BufferSize = (uint16_t)(paragraphs / 2 * 16);
    } else {
        CopySegment = CheckSegment = DataSegment();
        BufferOffset = Near(Fallback);
        BufferSize = FallbackSize;
    }
}

uint16_t DosCopyBufferSize() {
    TakeBuffer();
    return BufferSize;
}

// The offset of the check buffer in its segment (the fallback's second half).
static uint16_t CheckOffset() {
    return CheckSegment == CopySegment ? (uint16_t)(BufferOffset + BufferSize) : BufferOffset;
}

// A read (3Fh) or write (40h) of `count` bytes with DS:DX at segment:offset.
static uint16_t TransferFar(uint16_t function, uint16_t handle, uint16_t segment, uint16_t offset,
                            uint16_t count, uint16_t* done) {
    DosRegisters r = {.ax = function, .bx = handle, .cx = count, .dx = offset};
    bool carry;
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 : [segment] "r"(segment)
                 : "memory");
    *done = carry ? 0 : r.ax;
    return carry ? r.ax : 0;
}

// The bytes of one handle read ahead into the check buffer: Ahead to AheadEnd
// are still to be given; the read that filled it gave AheadEnd bytes, and less
// than the buffer's size only at the end of the file. No handle is FFFFh.
static uint16_t AheadHandle = 0xFFFF, Ahead, AheadEnd;

// The read-ahead given up: DOS's position moved back to where the program's
// reads stand (function 42h, 1: from the current position), unless the handle
// is being closed.
static void DropReadAhead(bool closing) {
    uint16_t unread = (uint16_t)(AheadEnd - Ahead);
    if (AheadHandle != 0xFFFF && unread != 0 && !closing) {
        DosRegisters r = {.ax = 0x4201, .bx = AheadHandle, .cx = 0xFFFF, .dx = (uint16_t)-unread};
        CallDos(r);
    }
    AheadHandle = 0xFFFF;
}

void ForgetReadAhead(uint16_t handle) {
    if (handle == AheadHandle) DropReadAhead(false);
}

void CloseReadAhead(uint16_t handle) {
    if (handle == AheadHandle) DropReadAhead(true);
}

static void CopyFromFar(uint16_t segment, uint16_t from, void* to, uint16_t count);

uint16_t ReadAhead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    TakeBuffer();
    uint8_t* into = (uint8_t*)buffer;
    *done = 0;
    if (uint16_t error = FlushWriteBehindOf(handle)) return error;
    if (BufferSize == FallbackSize) {  // no block from DOS: each read as asked
        DosRegisters r = {.ax = 0x3F00, .bx = handle, .cx = count, .dx = Near(buffer)};
        bool carry = CallDos(r);
        *done = carry ? 0 : r.ax;
        return ErrorCode(carry, r);
    }
    if (handle != AheadHandle) {
        DropReadAhead(false);
        AheadHandle = handle;
        Ahead = AheadEnd = BufferSize;  // nothing ahead yet, and no end seen
    }
    while (count != 0) {
        if (Ahead == AheadEnd) {
            if (AheadEnd < BufferSize) break;  // the file ended
            uint16_t error = TransferFar(0x3F00, handle, CheckSegment, CheckOffset(), BufferSize, &AheadEnd);
            Ahead = 0;
            if (error) {
                AheadHandle = 0xFFFF;
                return *done ? 0 : error;  // an error after some bytes shows at the next read
            }
            if (AheadEnd == 0) break;
        }
        uint16_t n = (uint16_t)(AheadEnd - Ahead) < count ? (uint16_t)(AheadEnd - Ahead) : count;
        CopyFromFar(CheckSegment, (uint16_t)(CheckOffset() + Ahead), into, n);
        Ahead = (uint16_t)(Ahead + n);
        into += n;
        count = (uint16_t)(count - n);
        *done = (uint16_t)(*done + n);
    }
    return 0;
}

static void CopyToFar(uint16_t segment, uint16_t to, const void* from, uint16_t count);

// The bytes written behind for BehindHandle: the first Behind of the copy buffer.
static uint16_t BehindHandle = 0xFFFF, Behind;
const uint16_t ErrorShortWrite = 101;  // the file layer's disk write error

bool CanWriteBehind(uint16_t count) {
    TakeBuffer();
    return BufferSize != FallbackSize && count <= BufferSize;
}

uint16_t FlushWriteBehind() {
    if (Behind == 0) return 0;
    uint16_t count = Behind, done;
    Behind = 0;
    uint16_t error = TransferFar(0x4000, BehindHandle, CopySegment, BufferOffset, count, &done);
    return error ? error : done == count ? 0 : ErrorShortWrite;
}

uint16_t FlushWriteBehindOf(uint16_t handle) {
    return handle == BehindHandle ? FlushWriteBehind() : 0;
}

uint16_t WriteBehind(uint16_t handle, const void* bytes, uint16_t count) {
    if (handle != BehindHandle || (uint32_t)Behind + count > BufferSize) {
        uint16_t error = FlushWriteBehind();
        if (error) return error;
        BehindHandle = handle;
    }
    CopyToFar(CopySegment, (uint16_t)(BufferOffset + Behind), bytes, count);
    Behind = (uint16_t)(Behind + count);
    return 0;
}

uint16_t DosReadCopyBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    TakeBuffer();
    *done = 0;
    if (uint16_t error = FlushWriteBehind()) return error;
    ForgetReadAhead(handle);
    NoteRead(handle);
    return TransferFar(0x3F00, handle, CopySegment, BufferOffset, count, done);
}

uint16_t DosWriteCopyBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    TakeBuffer();
    *done = 0;
    if (uint16_t error = FlushWriteBehind()) return error;
    ForgetReadAhead(handle);
    // As DosWrite: a full disk is a short write; a write of nothing would move the end.
    if (count > 0 && (count = RoomForWrite(handle, count)) == 0) {
        *done = 0;
        return 0;
    }
    return TransferFar(0x4000, handle, CopySegment, BufferOffset, count, done);
}

uint16_t DosReadCheckBuffer(uint16_t handle, uint16_t count, uint16_t* done) {
    TakeBuffer();
    DropReadAhead(false);
    NoteRead(handle);
    return TransferFar(0x3F00, handle, CheckSegment, CheckOffset(), count, done);
}

// The string instructions below take 32-bit counts and pointers (g++ -m16 code
// may address through ESI, EDI and ECX), so their operands are 32 bits wide.
static void CopyFromFar(uint16_t segment, uint16_t from, void* to, uint16_t count) {
    uintptr_t source = from, target = (uintptr_t)to, n = count;
    uintptr_t rest = n % 4u;
    n /= 4u;
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\trep movsl\n\t"
                 "movl %[rest], %%ecx\n\trep movsb\n\tpopw %%ds"
                 : "+&S"(source), "+&D"(target), "+&c"(n)
                 : [segment] "r"(segment), [rest] "r"(rest)
                 : "memory");
}

static void CopyToFar(uint16_t segment, uint16_t to, const void* from, uint16_t count) {
    uintptr_t source = (uintptr_t)from, target = to, n = count;
    uintptr_t rest = n % 4u;
    n /= 4u;
    asm volatile("pushw %%es\n\tmovw %[segment], %%es\n\trep movsl\n\t"
                 "movl %[rest], %%ecx\n\trep movsb\n\tpopw %%es"
                 : "+&S"(source), "+&D"(target), "+&c"(n)
                 : [segment] "r"(segment), [rest] "r"(rest)
                 : "memory");
}

void DosPeekCopyBuffer(uint16_t from, void* to, uint16_t count) {
    TakeBuffer();
    CopyFromFar(CopySegment, (uint16_t)(BufferOffset + from), to, count);
}

// Two string instructions compare the buffers, by double words and then the last
// bytes: DS:SI the copy, ES:DI the check.
bool DosCheckBufferMatches(uint16_t count) {
    TakeBuffer();
    uint16_t copy = CopySegment, check = CheckSegment;
    uintptr_t si = BufferOffset, di = CheckOffset(), words = count / 4u, rest = count % 4u;
    bool same;
    asm volatile("pushw %%ds\n\tpushw %%es\n\tmovw %[copy], %%ds\n\tmovw %[check], %%es\n\t"
                 "cmpl %%ecx, %%ecx\n\trepe cmpsl\n\tjne 1f\n\t"
                 "movl %[rest], %%ecx\n\tcmpl %%ecx, %%ecx\n\trepe cmpsb\n"
                 "1:\tpopw %%es\n\tpopw %%ds"
                 : "=@ccz"(same), "+&S"(si), "+&D"(di), "+&c"(words)
                 : [copy] "r"(copy), [check] "r"(check), [rest] "r"(rest)
                 : "memory");
    return same;
}
