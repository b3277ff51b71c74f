// memory.cpp: small records from a fixed arena of the same size as the DOS
// program's heap, so both editions run out of memory at the same point.
#include "platform/host/host_setup.h"
#include "platform/platform.h"

static const uint16_t HeapSize = QORVAL_HEAP_SIZE;
alignas(16) static char Heap[HeapSize];
static uint16_t HeapUsed;

void HostResetMemory() { HeapUsed = 0; }

void* DosAllocate(uint16_t size) {
    size = (uint16_t)((size + 1) & ~1u);
    if (size > HeapSize - HeapUsed) return nullptr;
    void* block = Heap + HeapUsed;
    HeapUsed = (uint16_t)(HeapUsed + size);
    return block;
}
