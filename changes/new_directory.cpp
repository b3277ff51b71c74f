// new_directory.cpp: making the run's directory, what is known of it before, and
// the names the run has begun files under in it.
#include "changes/new_directory.h"

#include "changes/temporary_name.h"
#include "platform/platform.h"
#include "text/run_error.h"

// The directory found absent or made, and the hashes of the names begun in it
// since it was made (a hash two names share only sends the second to a look). One
// name more than the table holds ends what is known.
const uint8_t BegunRoom = 16;
static const ShortText* Directory;
static bool Made;
static uint16_t Begun[BegunRoom];
static uint8_t BegunCount;

void ForgetMadeDirectory() {
    Directory = nullptr;
    Made = false;
}

void NoteDirectoryAbsent(const ShortText& path) {
    Directory = &path;
    Made = false;
}

bool MakeDirectoryUnlessThere(const ShortText& path, const char* place) {
    DosNameChars name = AsDosName(path);
    uint16_t error = DosMakeDirectory(name.Chars, Directory == &path && !Made);
    Directory = nullptr;
    if (error == 0) {
        Directory = &path;
        Made = true;
        BegunCount = 0;
        return true;
    }
    uint8_t attr;
    if (DosGetAttributes(name.Chars, &attr) == 0 && (attr & DosAttrDirectory)) return false;
    RunTimeError(error, place);
}

// The hash of the last part of `name` when the rest is the directory and "\" and
// the part is a name DOS keeps as it is written: 1 to 8 upper-case letters, digits,
// "_" or "$", then a dot and 1 to 3 more or nothing (the names the run writes: a
// font's file, its temporary names); else 0.
static uint16_t HashInDirectory(const ShortText& name) {
    if (!Directory) return 0;
    uint8_t length = Directory->Length;
    if (name.Length <= length + 1 || __builtin_memcmp(name.Chars, Directory->Chars, length) != 0 ||
        name.Chars[length] != '\\')
        return 0;
    uint16_t hash = 0;
    uint8_t run = 0, limit = 8;
    for (uint8_t i = (uint8_t)(length + 1); i < name.Length; i++) {
        uint8_t c = name.Chars[i];
        bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
        if (c == '.' && limit == 8 && run > 0) {
            limit = 3;
            run = 0;
        } else if (!plain || ++run > limit) {
            return 0;
        }
        hash = (uint16_t)(hash * 33 + c);
    }
    return run > 0 ? (uint16_t)(hash | 1) : 0;
}

// A name begun in the made directory has its hash in Begun.
static bool IsBegun(uint16_t hash) {
    for (uint8_t k = 0; k < BegunCount; k++)
        if (Begun[k] == hash) return true;
    return false;
}

bool IsKnownAbsent(const ShortText& name) {
    uint16_t hash = HashInDirectory(name);
    return hash != 0 && (!Made || !IsBegun(hash));
}

// No file is begun in a directory that is not there. In the made one, a name with
// a directory part other than its text may still be in it, written otherwise (a
// name without one is in the current directory, which was there before the run
// made its directory): it ends what is known, as does one name more than the
// table holds.
void NoteFileBegun(const ShortText& name) {
    if (!Made) return;
    uint16_t hash = HashInDirectory(name);
    if (hash != 0 && IsBegun(hash)) return;  // begun already
    if (hash != 0 && BegunCount < BegunRoom) {
        Begun[BegunCount++] = hash;
        return;
    }
    if (hash != 0 || DirectoryPart(name).Length > 0 || FirstPosition(name, '/') > 0) Directory = nullptr;
}
