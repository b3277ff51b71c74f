// safe_check.cpp: the refusals of the safe write and the removals, looked for first.
#include "changes/safe_check.h"

#include "changes/temporary_name.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/run_error.h"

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

// `count` free temporary names in `directory`, looked up as FreeTemporaryName does.
static void RequireFreeNames(const ShortText& directory, int16_t count) {
    ShortText name = directory;
    AppendChars(name, "QORVAL.$$$");
    if (NameIsFree(name, "CheckChanges") && --count == 0) return;
    for (int16_t n = 0; n < 100; n++) {
        name = directory;
        AppendChars(name, "QORVAL.$");
        AppendText(name, ZeroPadded(n, 2));
        if (NameIsFree(name, "CheckChanges") && --count == 0) return;
    }
    Refuse(directory.Length ? directory : TextOf("The current directory"),
           " has no free temporary name (QORVAL.$$$, QORVAL.$00 to QORVAL.$99)", DosErrorFileExists);
}

// True when `directory` (a DirectoryPart) is there: "", "C:", "\" and "C:\" (the
// working directory, a drive's current one, a root) always are.
static bool DirectoryIsThere(ShortText directory) {
    uint8_t n = directory.Length;
    if (n == 0 || directory.Chars[n - 1] == ':') return true;
    if (directory.Chars[n - 1] == '\\' && (n == 1 || directory.Chars[n - 2] == ':')) return true;
    directory.Length--;  // without its last "\"
    uint8_t attr;
    return EntryOf(directory, &attr) && (attr & DosAttrDirectory);
}

void CheckSafeFile(const ShortText& target, SafeWriteRule rule) {
    ShortText directory = DirectoryPart(target);
    if (!DirectoryIsThere(directory)) return;
    uint8_t attr;
    bool exists = EntryOf(target, &attr);
    if (exists && (attr & DosAttrDirectory)) Refuse(target, " is a directory", DosErrorAccessDenied);
    if (exists && rule == SafeWriteRule::NewName) Refuse(target, " exists already", DosErrorAccessDenied);
    if (exists && (attr & DosAttrReadOnly)) Refuse(target, " is read-only", DosErrorAccessDenied);
    // A new file written in place takes no free name; a backup takes one; a
    // replace two: the new text's and the old one's, renamed aside.
    int16_t names = rule == SafeWriteRule::NewName ? 1 : exists || rule == SafeWriteRule::ReplaceExisting ? 2 : 0;
    if (names) RequireFreeNames(directory, names);
}

void CheckRemovableFile(const ShortText& path) {
    uint8_t attr;
    if (EntryOf(path, &attr) && (attr & DosAttrReadOnly)) Refuse(path, " is read-only", DosErrorAccessDenied);
}

void CheckDirectoryPlace(const ShortText& path) {
    uint8_t attr;
    if (EntryOf(path, &attr) && !(attr & DosAttrDirectory)) Refuse(path, " is a file", DosErrorPathNotFound);
}
