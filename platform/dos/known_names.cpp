// known_names.cpp: the name found absent last, the directory the program made
// and what it made there, and the directory found last.
#include "platform/dos/known_names.h"

#include <stddef.h>

// Longer names are not remembered (the core's paths are shorter).
const size_t NameRoom = 80;

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Keeps the first `length` bytes of `name` and a NUL, when they fit; else none.
static size_t Keep(char* to, const char* name, size_t length) {
    if (length >= NameRoom) length = 0;
    __builtin_memcpy(to, name, length);
    to[length] = 0;
    return length;
}

// ---- The name found absent last ----------------------------------------------
static char Absent[NameRoom];

void NoteAbsent(const char* name) { Keep(Absent, name, __builtin_strlen(name)); }

bool IsKnownAbsent(const char* name) {
    return Absent[0] && __builtin_memcmp(Absent, name, __builtin_strlen(name) + 1) == 0;
}

// ---- The directory the program made, and the names it made there -------------
const uint8_t MadeRoom = 16;
static char NewDirectory[NameRoom];
static size_t NewLength;         // 0: no directory
static uint16_t Made[MadeRoom];  // the made names' hashes: a clash only sends a look to DOS
static uint8_t MadeCount;

// The hash of the last part of `name` when the rest is NewDirectory and "\" and
// the part is a plain 8.3 name: 1 to 8 characters, then a dot and 1 to 3 more or
// nothing, none a space, a control character, a separator or a colon (a name DOS
// takes as it is written, letters apart, so no other spelling reaches its
// entry); else 0. Letters are folded by their case bit.
static uint16_t HashInNewDirectory(const char* name) {
    if (NewLength == 0 || __builtin_memcmp(name, NewDirectory, NewLength) != 0 || name[NewLength] != '\\')
        return 0;
    uint16_t hash = 0;
    uint8_t run = 0, limit = 8;
    for (const uint8_t* c = (const uint8_t*)name + NewLength + 1; *c; c++) {
        if (*c == '.' && limit == 8 && run > 0) {
            limit = 3;
            run = 0;
        } else if (*c <= ' ' || *c == '.' || IsSeparator((char)*c) || *c == ':' || ++run > limit) {
            return 0;
        }
        hash = (uint16_t)(hash * 33 + (*c | 0x20));
    }
    return run > 0 ? (uint16_t)(hash | 1) : 0;
}

void NoteNewDirectory(const char* name) {
    NewLength = Keep(NewDirectory, name, __builtin_strlen(name));
    MadeCount = 0;
}

bool IsAbsentFromNewDirectory(const char* name) {
    uint16_t hash = HashInNewDirectory(name);
    if (hash == 0) return false;
    for (uint8_t k = 0; k < MadeCount; k++)
        if (Made[k] == hash) return false;
    return true;
}

// An entry made with a directory part other than NewDirectory's text may still
// be in it under another spelling (a name without one is in a current
// directory, which was there before NewDirectory was made): it ends what is
// known of NewDirectory, and so does one more than the table holds.
void NoteEntryMade(const char* name) {
    Absent[0] = 0;
    if (NewLength == 0) return;
    uint16_t hash = HashInNewDirectory(name);
    if (hash != 0 && MadeCount < MadeRoom) {
        Made[MadeCount++] = hash;
        return;
    }
    bool elsewhere = false;
    for (const char* c = name; *c; c++) elsewhere = elsewhere || IsSeparator(*c);
    if (hash != 0 || elsewhere) NewLength = 0;
}

// ---- The directory found last -------------------------------------------------
static char KnownDirectory[NameRoom];

bool IsKnownDirectory(const char* name, uint16_t length) {
    return length > 0 && length < NameRoom && __builtin_memcmp(KnownDirectory, name, length) == 0 &&
           (KnownDirectory[length] == 0 || IsSeparator(KnownDirectory[length]));
}

void NoteDirectory(const char* name, uint16_t length) {
    if (!IsKnownDirectory(name, length)) Keep(KnownDirectory, name, length);
}

void ForgetDirectories() {
    KnownDirectory[0] = 0;
    NewLength = 0;
}
