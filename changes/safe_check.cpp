// safe_check.cpp: the refusals of the safe write and the removals, looked for first,
// and what the checks learned, kept for the writes.
#include "changes/safe_check.h"

#include "changes/new_directory.h"
#include "changes/temporary_name.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/run_error.h"

// A check kept for a write, of the target it was made of (a program-wide value).
struct KeptCheck {
    const ShortText* Target;
    bool Looked;  // the target itself was looked at (or found free)
    TargetCheck Check;
};

// The files written through a free name: WIN.INI, NETSCAPE.INI and their backups.
// A check more than the table holds is not kept, and its write looks again.
const uint8_t KeptRoom = 4;
static KeptCheck Kept[KeptRoom];
static uint8_t KeptCount;

static KeptCheck* KeptFor(const ShortText& target) {
    for (uint8_t k = 0; k < KeptCount; k++)
        if (Kept[k].Target == &target) return &Kept[k];
    return nullptr;
}

// The kept check of `target`, a new one when there is none; null when the table
// is full.
static KeptCheck* KeepFor(const ShortText& target) {
    if (KeptCheck* kept = KeptFor(target)) return kept;
    if (KeptCount == KeptRoom) return nullptr;
    KeptCheck& kept = Kept[KeptCount++];
    kept.Target = &target;
    kept.Looked = false;
    return &kept;
}

void ForgetTargetChecks() { KeptCount = 0; }

const TargetCheck* TakeTargetCheck(const ShortText& target) {
    KeptCheck* kept = KeptFor(target);
    if (!kept || !kept->Looked) return nullptr;
    kept->Looked = false;
    return &kept->Check;
}

void NoteTargetFree(const ShortText& name) {
    if (KeptCheck* kept = KeepFor(name)) {
        kept->Looked = true;
        kept->Check.Exists = false;
        kept->Check.Attr = 0;
    }
}

// Ends the run: "`what` `why`, so nothing is changed", then the runtime error.
[[noreturn]] static void Refuse(const ShortText& what, const char* why, uint16_t error) {
    WriteText(what);
    WriteChars(why);
    WriteLine(", so nothing is changed");
    RunTimeError(error, "CheckChanges");
}

// The attributes of `name` (true), or false when no entry has it; a look that
// cannot tell ends the run.
static bool EntryOf(const ShortText& name, uint8_t* attr) {
    uint16_t error = DosGetAttributes(AsDosName(name).Chars, attr);
    if (SaysAbsent(error)) return false;
    if (error) RunTimeError(error, "CheckChanges");
    return true;
}

// `count` free temporary names beside `target`, looked up as the write looks them
// up, into `free`; what the check of another target in the same directory found
// is not looked for again.
static void RequireFreeNames(const ShortText& target, uint8_t count, int8_t free[2]) {
    uint8_t found = 0;
    for (uint8_t k = 0; k < KeptCount && found == 0; k++) {
        const KeptCheck& other = Kept[k];
        if (other.Check.FreeCount == 0 || !SameDirectoryPart(*other.Target, target)) continue;
        for (; found < count && found < other.Check.FreeCount; found++) free[found] = other.Check.Free[found];
    }
    for (; found < count; found++) {
        free[found] = FreeTemporaryAfter(target, found ? free[found - 1] : BeforeTemporaries, "CheckChanges");
        if (free[found] != BeforeTemporaries) continue;
        ShortText directory = DirectoryPart(target);
        Refuse(directory.Length ? directory : TextOf("The current directory"),
               " has no free temporary name (QORVAL.$$$, QORVAL.$00 to QORVAL.$99)", DosErrorFileExists);
    }
}

void CheckSafeFile(const ShortText& target, SafeWriteRule rule) {
    if (IsKnownAbsent(target)) return;  // its directory is not there yet
    KeptCheck* kept = rule == SafeWriteRule::InPlaceWhenNew ? nullptr : KeepFor(target);
    uint8_t attr = 0;
    bool exists;
    if (kept && kept->Looked) {
        exists = kept->Check.Exists;
        attr = kept->Check.Attr;
    } else {
        uint16_t error = DosGetAttributes(AsDosName(target).Chars, &attr);
        if (error == DosErrorPathNotFound) return;  // its directory is not there yet
        if (error && !SaysAbsent(error)) RunTimeError(error, "CheckChanges");
        exists = error == 0;
    }
    if (exists && (attr & DosAttrDirectory)) Refuse(target, " is a directory", DosErrorAccessDenied);
    if (exists && rule == SafeWriteRule::NewName) Refuse(target, " exists already", DosErrorAccessDenied);
    if (exists && (attr & DosAttrReadOnly)) Refuse(target, " is read-only", DosErrorAccessDenied);
    // A new file written in place takes no free name; a backup takes one; a
    // replace two: the new text's and the old one's, renamed aside.
    uint8_t names = rule == SafeWriteRule::NewName ? 1 : exists || rule == SafeWriteRule::ReplaceExisting ? 2 : 0;
    int8_t free[2] = {BeforeTemporaries, BeforeTemporaries};
    if (names) RequireFreeNames(target, names, free);
    if (!kept) return;
    kept->Looked = true;
    kept->Check.Exists = exists;
    kept->Check.Attr = attr;
    kept->Check.FreeCount = names;
    kept->Check.Free[0] = free[0];
    kept->Check.Free[1] = free[1];
}

void CheckRemovableFile(const ShortText& path) {
    uint8_t attr;
    if (EntryOf(path, &attr) && (attr & DosAttrReadOnly)) Refuse(path, " is read-only", DosErrorAccessDenied);
}

void CheckDirectoryPlace(const ShortText& path) {
    uint8_t attr;
    if (!EntryOf(path, &attr))
        NoteDirectoryAbsent(path);
    else if (!(attr & DosAttrDirectory))
        Refuse(path, " is a file", DosErrorPathNotFound);
}
