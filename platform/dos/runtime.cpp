// runtime.cpp: the few routines g++ may call on its own in freestanding code.
// Written with string instructions (ES = DS = the program's segment), so the
// compiler cannot turn their loops back into calls to themselves.
#include <stddef.h>

extern "C" {

// By double words, then the last bytes: a string step moves four bytes for the
// cost of one (the text reader and writer copy lines and blocks with it).
void* memcpy(void* to, const void* from, size_t n) {
    void* t = to;
    size_t words = n / 4;
    asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
                 : "+&D"(t), "+&S"(from), "+&c"(words)
                 : "r"(n % 4)
                 : "memory");
    return to;
}

void* memmove(void* to, const void* from, size_t n) {
    if ((char*)to <= (const char*)from || (char*)to >= (const char*)from + n) return memcpy(to, from, n);
    char* t = (char*)to + n - 1;
    const char* f = (const char*)from + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(t), "+S"(f), "+c"(n) : : "memory");
    return to;
}

void* memset(void* to, int value, size_t n) {
    void* t = to;
    asm volatile("rep stosb" : "+D"(t), "+c"(n) : "a"(value) : "memory");
    return to;
}

// The text reader looks for line ends and Ctrl-Z with it: one string
// instruction for a whole run, written out where it is used (in DOSBox a call
// costs more than the search of a line: bench/README.md).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
__attribute__((always_inline)) void* memchr(const void* bytes, int value, size_t n) {
    if (n == 0) return nullptr;
    const char* p = (const char*)bytes;
    bool found;
    asm volatile("repne scasb" : "=@ccz"(found), "+D"(p), "+c"(n) : "a"(value) : "memory");
    return found ? (void*)(p - 1) : nullptr;
}
#pragma GCC diagnostic pop

// The names and texts are compared and measured with string instructions too: in
// DOSBox a scan or a compare costs a few cycles however far it goes, a loop's
// step several.
int memcmp(const void* a, const void* b, size_t n) {
    if (n == 0) return 0;
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    bool same;
    asm volatile("repe cmpsb" : "=@ccz"(same), "+S"(x), "+D"(y), "+c"(n) : : "memory");
    return same ? 0 : x[-1] - y[-1];
}

size_t strlen(const char* text) {
    const char* p = text;
    size_t n = 0xFFFF;
    asm volatile("repne scasb" : "+D"(p), "+c"(n) : "a"(0) : "memory");
    return (size_t)(p - text - 1);
}

}
