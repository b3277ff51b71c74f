// file_blocks.cpp: the file blocks of platform.h as plain arrays, read and written
// through the host's own file calls.
#include <cstring>

#include "platform/platform.h"

static uint8_t Blocks[DosBlockCount][DosBlockRoom];

uint16_t DosBlockSize() { return DosBlockRoom; }

uint16_t DosReadIntoBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done) {
    return DosRead(handle, Blocks[block], count, done);
}

uint16_t DosWriteFromBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done) {
    return DosWrite(handle, Blocks[block], count, done);
}

void DosGetFromBlock(uint8_t block, uint16_t from, void* to, uint16_t count) {
    std::memcpy(to, Blocks[block] + from, count);
}

void DosPutIntoBlock(uint8_t block, uint16_t to, const void* from, uint16_t count) {
    std::memcpy(Blocks[block] + to, from, count);
}

bool DosBlocksMatch(uint16_t count) { return std::memcmp(Blocks[0], Blocks[1], count) == 0; }

uint16_t DosFindInBlock(uint8_t block, uint16_t from, uint16_t count, uint8_t value) {
    const void* found = std::memchr(Blocks[block] + from, value, count);
    return found ? (uint16_t)((const uint8_t*)found - Blocks[block]) : (uint16_t)(from + count);
}
