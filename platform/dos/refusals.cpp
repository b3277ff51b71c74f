// refusals.cpp: wildcards, names through a file, and read-only files and
// directories, refused as MS-DOS refuses them; the directory found last.
#include "platform/dos/refusals.h"

#include "platform/dos/dos_calls.h"
#include "platform/platform.h"

bool HasWildcards(const char* name) {
    size_t n = __builtin_strlen(name);
    return __builtin_memchr(name, '*', n) || __builtin_memchr(name, '?', n);
}

uint16_t QueryAttributes(const char* name, uint8_t* attr) {
    DosRegisters r = {.ax = 0x4300, .dx = Near(name)};
    bool carry = CallDos(r);
    if (!carry) *attr = (uint8_t)r.cx;
    return ErrorCode(carry, r);
}

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The directory found last, as it was written. DOSBox cannot rename a directory,
// so one stays a directory for the run unless the program removes one.
static char KnownDirectory[DosNameCapacity];

void NoteDirectory(const char* name) {
    size_t length = __builtin_strlen(name);
    if (length < DosNameCapacity) __builtin_memcpy(KnownDirectory, name, length + 1);
}

void ForgetDirectories() { KnownDirectory[0] = 0; }

// The directory part is looked at in KnownDirectory, which keeps it when it is a
// directory. A failed look proves nothing (the root has no entry) and is left to
// DOS.
bool RunsThroughFile(const char* name) {
    uint16_t cut = (uint16_t)__builtin_strlen(name);
    while (cut > 0 && !IsSeparator(name[cut])) cut--;  // the last separator, from the end
    // No directory part, or only the root ("\X", "C:\X"): nothing to look at.
    if (!IsSeparator(name[cut]) || cut == 0 || (cut == 2 && name[1] == ':')) return false;
    // The directory known, or one on its way.
    if (__builtin_memcmp(KnownDirectory, name, cut) == 0 &&
        (KnownDirectory[cut] == 0 || IsSeparator(KnownDirectory[cut])))
        return false;
    __builtin_memcpy(KnownDirectory, name, cut);
    KnownDirectory[cut] = 0;
    uint8_t attr;
    bool looked = QueryAttributes(KnownDirectory, &attr) == 0;
    bool directory = looked && (attr & DosAttrDirectory);
    if (!directory) KnownDirectory[0] = 0;  // a file, or a look that failed: nothing known
    return looked && !directory;
}

uint16_t WriteRefusal(const char* name) {
    uint8_t attr;
    if (QueryAttributes(name, &attr) != 0) return 0;
    return (attr & (DosAttrReadOnly | DosAttrDirectory)) ? DosErrorAccessDenied : 0;
}
