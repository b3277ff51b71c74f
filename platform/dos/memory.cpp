// memory.cpp: small records carved from the heap area the linker script reserves.
#include "platform/platform.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

static uint16_t HeapUsed;

void* DosAllocate(uint16_t size) {
    uint16_t room = (uint16_t)(__heap_end - __heap_start);
    size = (uint16_t)((size + 1) & ~1u);
    if (size > room - HeapUsed) return nullptr;
    void* block = __heap_start + HeapUsed;
    HeapUsed = (uint16_t)(HeapUsed + size);
    return block;
}
