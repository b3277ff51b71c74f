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

// The directory found last, as its first bytes were written; longer ones are not
// kept (the program's paths are shorter). DOSBox cannot rename a directory, so one
// stays a directory for the run unless the program removes one.
const uint16_t KnownRoom = 80;
static char KnownDirectory[KnownRoom];

static bool IsKnownDirectory(const char* name, uint16_t length) {
    return length < KnownRoom && __builtin_memcmp(KnownDirectory, name, length) == 0 &&
           (KnownDirectory[length] == 0 || IsSeparator(KnownDirectory[length]));
}

static void Keep(const char* directory, uint16_t length) {
    if (length >= KnownRoom) return;
    __builtin_memcpy(KnownDirectory, directory, length);
    KnownDirectory[length] = 0;
}

void NoteDirectory(const char* name) { Keep(name, (uint16_t)__builtin_strlen(name)); }

void ForgetDirectories() { KnownDirectory[0] = 0; }

// A failed look proves nothing (the root has no entry) and is left to DOS.
bool RunsThroughFile(const char* name) {
    uint16_t cut = (uint16_t)__builtin_strlen(name);
    while (cut > 0 && !IsSeparator(name[cut])) cut--;  // the last separator, from the end
    // No directory part, or only the root ("\X", "C:\X"): nothing to look at.
    if (!IsSeparator(name[cut]) || cut == 0 || (cut == 2 && name[1] == ':')) return false;
    if (cut >= DosNameCapacity || IsKnownDirectory(name, cut)) return false;
    char directory[DosNameCapacity];
    __builtin_memcpy(directory, name, cut);
    directory[cut] = 0;
    uint8_t attr;
    if (QueryAttributes(directory, &attr) != 0) return false;
    if (!(attr & DosAttrDirectory)) return true;
    Keep(directory, cut);
    return false;
}

uint16_t WriteRefusal(const char* name) {
    uint8_t attr;
    if (QueryAttributes(name, &attr) != 0) return 0;
    return (attr & (DosAttrReadOnly | DosAttrDirectory)) ? DosErrorAccessDenied : 0;
}
