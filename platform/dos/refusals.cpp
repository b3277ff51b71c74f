// refusals.cpp: wildcards, names through a file, and read-only files and
// directories, refused as MS-DOS refuses them; the two directories found last.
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

// The two directories found last, each as it was written; Latest is the slot of
// the one found latest, and the other slot takes the next one found. DOSBox cannot
// rename a directory, so one stays a directory for the run unless the program
// removes one.
static char Known[2][DosNameCapacity];
static uint8_t Latest;

// True when the first `cut` bytes of `name` are the directory `known` or one on
// its way.
static bool OnWay(const char* known, const char* name, uint16_t cut) {
    return __builtin_memcmp(known, name, cut) == 0 && (known[cut] == 0 || IsSeparator(known[cut]));
}

// The first `length` bytes of `directory` as the directory found latest.
static char* NoteFound(const char* directory, uint16_t length) {
    char* slot = Known[Latest ^= 1];
    __builtin_memcpy(slot, directory, length);
    slot[length] = 0;
    return slot;
}

void NoteDirectory(const char* name) {
    size_t length = __builtin_strlen(name);
    if (length < DosNameCapacity) NoteFound(name, (uint16_t)length);
}

void ForgetDirectories() { Known[0][0] = Known[1][0] = 0; }

// The directory part is looked at unless it is known; once looked at, it is the
// latest known when it is a directory. A failed look proves nothing (the root has
// no entry) and is left to DOS.
bool RunsThroughFile(const char* name) {
    uint16_t cut = (uint16_t)__builtin_strlen(name);
    while (cut > 0 && !IsSeparator(name[cut])) cut--;  // the last separator, from the end
    // No directory part, or only the root ("\X", "C:\X"): nothing to look at.
    if (!IsSeparator(name[cut]) || cut == 0 || (cut == 2 && name[1] == ':')) return false;
    if (OnWay(Known[0], name, cut) || OnWay(Known[1], name, cut)) return false;
    char* slot = NoteFound(name, cut);
    uint8_t attr;
    bool looked = QueryAttributes(slot, &attr) == 0;
    bool directory = looked && (attr & DosAttrDirectory);
    if (!directory) slot[0] = 0;  // a file, or a look that failed: not known
    return looked && !directory;
}

uint16_t WriteRefusal(const char* name) {
    uint8_t attr;
    if (QueryAttributes(name, &attr) != 0) return 0;
    return (attr & (DosAttrReadOnly | DosAttrDirectory)) ? DosErrorAccessDenied : 0;
}
