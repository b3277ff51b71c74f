// file_blocks.cpp: the file blocks of platform.h, in one block of memory taken
// from DOS (function 48h) at their first use, read and written with DS pointing at
// them, after the console's room (console.h) in the same block. When DOS has less
// than the room and 256 bytes to give, a small pair in the program's own data
// stands in, and the console has no room. They hold what the core put there,
// nothing else.
#include "platform/dos/console.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

const uint16_t FallbackSize = 128;  // each of the two blocks

static uint8_t Fallback[DosBlockCount * FallbackSize];
// Block k lies at BlockSegment[k]:BlockOffset[k], BlockSize bytes long.
static uint16_t BlockSegment[DosBlockCount], BlockOffset[DosBlockCount], BlockSize;

static uint16_t DataSegment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

static void TakeBlocks() {
    if (BlockSize) return;
    static_assert(DosBlockCount == 2, "the two blocks share one block of DOS's");
    // The console's room first, then the two blocks: all of them, or what the
    // largest block DOS has leaves them (BX when the first request fails).
    const uint16_t whole = 2 * (DosBlockRoom / 16), room = ConsoleRoomSize / 16;
    uint16_t paragraphs = whole;
    DosRegisters r = {.ax = 0x4800, .bx = whole + room};
    if (CallDos(r)) {
        uint16_t largest = r.bx;
        paragraphs = (uint16_t)(largest - room) & ~1u;
        r = {.ax = 0x4800, .bx = (uint16_t)(paragraphs + room)};
        if (largest < room + 2 * FallbackSize / 16 || CallDos(r)) paragraphs = 0;
    }
    if (paragraphs) {
        NoteConsoleRoom(r.ax);
        BlockSegment[0] = (uint16_t)(r.ax + room);
        BlockSegment[1] = (uint16_t)(BlockSegment[0] + paragraphs / 2);
        BlockSize = (uint16_t)(paragraphs / 2 * 16);  // offsets 0
    } else {
        BlockSegment[0] = BlockSegment[1] = DataSegment();
        BlockOffset[0] = Near(Fallback);
        BlockOffset[1] = Near(Fallback + FallbackSize);
        BlockSize = FallbackSize;
    }
}

uint16_t DosBlockSize() {
    TakeBlocks();
    return BlockSize;
}

// A read (3Fh) or write (40h) of `count` bytes with DS:DX at the block.
static uint16_t Transfer(uint16_t function, uint16_t handle, uint8_t block, uint16_t count,
                         uint16_t* done) {
    TakeBlocks();
    DosRegisters r = {.ax = function, .bx = handle, .cx = count, .dx = BlockOffset[block]};
    bool carry;
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 : [segment] "r"(BlockSegment[block])
                 : "memory");
    *done = carry ? 0 : r.ax;
    return carry ? r.ax : 0;
}

uint16_t DosReadIntoBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done) {
    return Transfer(0x3F00, handle, block, count, done);
}

// As DosWrite: a full disk is a short write; a write of nothing would move the end.
uint16_t DosWriteFromBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done) {
    *done = 0;
    if (count > 0 && (count = RoomForWrite(handle, count)) == 0) return 0;
    return Transfer(0x4000, handle, block, count, done);
}

// The string instructions below take 32-bit counts and pointers (g++ -m16 code
// may address through ESI, EDI and ECX), so their operands are 32 bits wide.
void DosGetFromBlock(uint8_t block, uint16_t from, void* to, uint16_t count) {
    TakeBlocks();
    uintptr_t source = (uint16_t)(BlockOffset[block] + from), target = (uintptr_t)to, n = count;
    uintptr_t rest = n % 4u;
    n /= 4u;
    asm volatile("pushw %%ds\n\tmovw %[segment], %%ds\n\trep movsl\n\t"
                 "movl %[rest], %%ecx\n\trep movsb\n\tpopw %%ds"
                 : "+&S"(source), "+&D"(target), "+&c"(n)
                 : [segment] "r"(BlockSegment[block]), [rest] "r"(rest)
                 : "memory");
}

void DosPutIntoBlock(uint8_t block, uint16_t to, const void* from, uint16_t count) {
    TakeBlocks();
    uintptr_t source = (uintptr_t)from, target = (uint16_t)(BlockOffset[block] + to), n = count;
    uintptr_t rest = n % 4u;
    n /= 4u;
    asm volatile("pushw %%es\n\tmovw %[segment], %%es\n\trep movsl\n\t"
                 "movl %[rest], %%ecx\n\trep movsb\n\tpopw %%es"
                 : "+&S"(source), "+&D"(target), "+&c"(n)
                 : [segment] "r"(BlockSegment[block]), [rest] "r"(rest)
                 : "memory");
}

// One string instruction, with ES at the block: the whole range in one search.
uint16_t DosFindInBlock(uint8_t block, uint16_t from, uint16_t count, uint8_t value) {
    TakeBlocks();
    if (count == 0) return from;
    uintptr_t at = (uint16_t)(BlockOffset[block] + from), n = count;
    bool found;
    asm volatile("pushw %%es\n\tmovw %[segment], %%es\n\trepne scasb\n\tpopw %%es"
                 : "=@ccz"(found), "+D"(at), "+c"(n)
                 : [segment] "r"(BlockSegment[block]), "a"(value)
                 : "memory");
    return found ? (uint16_t)(at - 1 - BlockOffset[block]) : (uint16_t)(from + count);
}

// Two string instructions compare the blocks, by double words and then the last
// bytes: DS:SI block 0, ES:DI block 1.
bool DosBlocksMatch(uint16_t count) {
    TakeBlocks();
    uint16_t first = BlockSegment[0], second = BlockSegment[1];
    uintptr_t si = BlockOffset[0], di = BlockOffset[1], words = count / 4u, rest = count % 4u;
    bool same;
    asm volatile("pushw %%ds\n\tpushw %%es\n\tmovw %[first], %%ds\n\tmovw %[second], %%es\n\t"
                 "cmpl %%ecx, %%ecx\n\trepe cmpsl\n\tjne 1f\n\t"
                 "movl %[rest], %%ecx\n\tcmpl %%ecx, %%ecx\n\trepe cmpsb\n"
                 "1:\tpopw %%es\n\tpopw %%ds"
                 : "=@ccz"(same), "+&S"(si), "+&D"(di), "+&c"(words)
                 : [first] "r"(first), [second] "r"(second), [rest] "r"(rest)
                 : "memory");
    return same;
}
