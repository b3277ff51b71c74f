// file_blocks.cpp: who holds each text block and the check block.
#include "text/file_blocks.h"

#include "platform/platform.h"
#include "text/run_error.h"

// Aligned for any record a block is taken for.
alignas(4) static uint8_t Blocks[TextBlockCount][TextBlockSize];
static const void* BlockOwner[TextBlockCount];
static const void* CheckOwner;

void ForgetBlocks() {
    for (uint16_t k = 0; k < TextBlockCount; k++) BlockOwner[k] = nullptr;
    CheckOwner = nullptr;
}

uint8_t* SpareTextBlock(const void* owner) {
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == owner) return Blocks[k];
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == nullptr) {
            BlockOwner[k] = owner;
            return Blocks[k];
        }
    return nullptr;
}

uint8_t* TakeTextBlock(const void* owner, const char* place) {
    if (uint8_t* block = SpareTextBlock(owner)) return block;
    RunTimeError(DosErrorTooManyOpenFiles, place);
}

void ReleaseTextBlock(const void* owner) {
    for (uint16_t k = 0; k < TextBlockCount; k++)
        if (BlockOwner[k] == owner) BlockOwner[k] = nullptr;
}

bool TakeCheckBlock(const void* owner) {
    if (CheckOwner == nullptr) CheckOwner = owner;
    return CheckOwner == owner;
}

void ReleaseCheckBlock(const void* owner) {
    if (CheckOwner == owner) CheckOwner = nullptr;
}
