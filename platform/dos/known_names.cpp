// known_names.cpp: the name found absent last, the directory the program made
// and what it made there, and the directory found last.
#include "platform/dos/known_names.h"

// Longer names are not remembered (the core's paths are shorter).
const uint16_t NameRoom = 80;

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies `length` bytes of `name` and a NUL, when they fit; else keeps nothing.
static void Keep(char* to, const char* name, uint16_t length) {
    to[0] = 0;
    if (length >= NameRoom) return;
    for (uint16_t i = 0; i < length; i++) to[i] = name[i];
    to[length] = 0;
}

static uint16_t LengthOf(const char* name) {
    uint16_t n = 0;
    while (name[n]) n++;
    return n;
}

// ---- The name found absent last ----------------------------------------------
static char Absent[NameRoom];

void NoteAbsent(const char* name) { Keep(Absent, name, LengthOf(name)); }

bool IsKnownAbsent(const char* name) {
    for (uint16_t i = 0; Absent[i] == name[i]; i++)
        if (name[i] == 0) return i > 0;
    return false;
}

// ---- The directory the program made, and the names it made there -------------
const uint8_t MadeRoom = 16;
static char NewDirectory[NameRoom];  // empty: none
static uint16_t Made[MadeRoom];      // the made names' hashes: a clash only sends a look to DOS
static uint8_t MadeCount;

// The hash of the last part of `name` when the rest is NewDirectory and "\" and
// the part is a plain 8.3 name: 1 to 8 characters, then a dot and 1 to 3 more or
// nothing, letters folded (a name DOS takes as it is written, so no other
// spelling reaches its entry); else 0.
static uint16_t HashInNewDirectory(const char* name) {
    uint16_t i = 0;
    for (; NewDirectory[i]; i++)
        if (name[i] != NewDirectory[i]) return 0;
    if (i == 0 || name[i++] != '\\') return 0;
    uint16_t hash = 1, run = 0, limit = 8;
    for (; name[i]; i++) {
        char c = name[i];
        if (c == '.' && limit == 8 && run > 0) {
            limit = 3;
            run = 0;
        } else if ((uint8_t)c <= ' ' || c == '.' || IsSeparator(c) || c == ':' || ++run > limit) {
            return 0;
        }
        hash = (uint16_t)(hash * 31 + (uint8_t)((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c));
    }
    return run > 0 ? hash : 0;
}

void NoteNewDirectory(const char* name) {
    Keep(NewDirectory, name, LengthOf(name));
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
    if (!NewDirectory[0]) return;
    uint16_t hash = HashInNewDirectory(name);
    bool elsewhere = false;
    for (const char* c = name; *c; c++) elsewhere = elsewhere || IsSeparator(*c);
    if (hash != 0 && MadeCount < MadeRoom)
        Made[MadeCount++] = hash;
    else if (hash != 0 || elsewhere)
        NewDirectory[0] = 0;
}

// ---- The directory found last -------------------------------------------------
static char KnownDirectory[NameRoom];

bool IsKnownDirectory(const char* name, uint16_t length) {
    for (uint16_t i = 0; i < length; i++)
        if (KnownDirectory[i] != name[i]) return false;
    return length > 0 && (KnownDirectory[length] == 0 || IsSeparator(KnownDirectory[length]));
}

void NoteDirectory(const char* name, uint16_t length) {
    if (!IsKnownDirectory(name, length)) Keep(KnownDirectory, name, length);
}

void ForgetDirectories() {
    KnownDirectory[0] = 0;
    NewDirectory[0] = 0;
}
