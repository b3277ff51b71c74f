// file_copy.cpp: byte-for-byte copies, and whether two names are one file.
#include "changes/file_copy.h"

#include "changes/new_directory.h"
#include "changes/safe_write.h"
#include "platform/platform.h"

static bool SameChars(const char* a, const char* b, uint16_t count) {
    for (uint16_t i = 0; i < count; i++)
        if (a[i] != b[i]) return false;
    return true;
}

// The length of a name's directory part, through its last separator or its
// drive's colon.
static uint16_t DirectoryLength(const char* name) {
    uint16_t keep = 0;
    for (uint16_t i = 0; name[i]; i++)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') keep = (uint16_t)(i + 1);
    return keep;
}

// The directory parts of the last two names compared that ended in the same
// plain file name, and whether they were the same file. Two names that end in
// the same plain name (no wildcard, not "." or "..") are the same file exactly
// when their directories are, so the next pair from the same two directories
// needs no expansion (the copies of a run all go from one directory to another).
static char KnownFrom[DosNameCapacity], KnownTo[DosNameCapacity];
static bool KnownSame, Known;

void StartFileCopies() { Known = false; }

// True when both names expand to the same full path.
static bool SameFile(const char* a, const char* b) {
    uint16_t dirA = DirectoryLength(a), dirB = DirectoryLength(b), n = 0;
    for (; a[dirA + n] != 0 && a[dirA + n] == b[dirB + n]; n++)
        if (a[dirA + n] == '*' || a[dirA + n] == '?') break;
    bool plain = n > 0 && a[dirA] != '.' && a[dirA + n] == 0 && b[dirB + n] == 0;
    if (plain && Known && KnownFrom[dirA] == 0 && KnownTo[dirB] == 0 &&
        SameChars(KnownFrom, a, dirA) && SameChars(KnownTo, b, dirB))
        return KnownSame;
    char fullA[DosNameCapacity], fullB[DosNameCapacity];
    if (DosExpandPath(a, fullA) != 0 || DosExpandPath(b, fullB) != 0) return false;
    uint16_t i = 0;
    while (fullA[i] == fullB[i] && fullA[i] != 0) i++;
    bool same = fullA[i] == fullB[i];
    Known = plain;
    if (plain) {
        KnownSame = same;
        for (i = 0; i < dirA; i++) KnownFrom[i] = a[i];
        KnownFrom[dirA] = 0;
        for (i = 0; i < dirB; i++) KnownTo[i] = b[i];
        KnownTo[dirB] = 0;
    }
    return same;
}

// A target no entry can have is no other name of a source that is there.
bool IsSameFile(const ShortText& source, const ShortText& target) {
    return !IsKnownAbsent(target) && SameFile(AsDosName(source).Chars, AsDosName(target).Chars);
}

void CopyFile(const ShortText& source, const ShortText& target, uint32_t listedSize) {
    if (IsSameFile(source, target)) return;
    SafeFile& to = BeginSafeFile(target, SafeWriteRule::InPlaceWhenNew, "CopyFile", "CopyFile");
    CopyIntoSafeFile(to, source, listedSize);
    FinishSafeFile(to);
}
