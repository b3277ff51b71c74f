// file_location.cpp: existence tests, full paths and the PATH walk.
#include "text/file_location.h"

#include "platform/platform.h"
#include "text/run_error.h"

const uint8_t ResolvedPathLimit = 79;

bool SaysAbsent(uint16_t error) {
    return error == DosErrorFileNotFound || error == DosErrorPathNotFound || error == DosErrorNoMoreFiles;
}

// The file the last FileExists found, open and unread, while Found.
static DosNameChars FoundName;
static uint16_t FoundHandle;
static bool Found;

static void CloseFoundFile() {
    if (Found) DosClose(FoundHandle);
    Found = false;
}

void ForgetFoundFile() { Found = false; }

bool TakeFoundFile(const ShortText& name, uint16_t* handle) {
    DosNameChars dosName = AsDosName(name);
    if (Found && __builtin_memcmp(dosName.Chars, FoundName.Chars, __builtin_strlen(dosName.Chars) + 1) == 0) {
        Found = false;
        *handle = FoundHandle;
        return true;
    }
    CloseFoundFile();
    return false;
}

// A character device (CON, NUL, AUX, PRN, CLOCK$, ...) opens in every directory
// but is no file: reading CON would wait for the keyboard. A name that does not
// open is a directory, or absent, or a file that cannot be read now, which ends
// the run.
bool FileExists(const ShortText& name) {
    CloseFoundFile();
    if (name.Length == 0) return false;
    DosNameChars dosName = AsDosName(name);
    uint16_t handle;
    uint16_t error = DosOpenForReading(dosName.Chars, &handle);
    if (error == 0) {
        if (DosIsDevice(handle)) {
            DosClose(handle);
            return false;
        }
        FoundName = dosName;
        FoundHandle = handle;
        Found = true;
        return true;
    }
    if (SaysAbsent(error)) return false;
    uint8_t attr;
    uint16_t look = DosGetAttributes(dosName.Chars, &attr);
    if (SaysAbsent(look) || (look == 0 && (attr & (DosAttrDirectory | DosAttrVolume)))) return false;
    RunTimeError(error, "FileExists");
}

bool IsFile(const ShortText& name, const char* place) {
    uint8_t attr;
    uint16_t error = DosGetAttributes(AsDosName(name).Chars, &attr);
    if (SaysAbsent(error)) return false;
    if (error) RunTimeError(error, place);
    return (attr & (DosAttrDirectory | DosAttrVolume)) == 0;
}

uint16_t ExpandName(const ShortText& name, ShortText& full) {
    char expanded[DosNameCapacity];
    uint16_t error = DosExpandPath(AsDosName(name).Chars, expanded);
    full.Length = 0;
    AppendChars(full, expanded);
    FoldText(full);
    return error;
}

ShortText ResolveExisting(const ShortText& name) {
    ShortText candidate = name;
    if (!IsFile(candidate, "ResolveExisting")) {
        candidate.Length = 0;
        AppendChars(candidate, ".\\");
        AppendText(candidate, name);
        if (!IsFile(candidate, "ResolveExisting")) return EmptyText();
    }
    if (candidate.Length > ResolvedPathLimit) candidate.Length = ResolvedPathLimit;
    ShortText full;
    if (uint16_t error = ExpandName(candidate, full)) RunTimeError(error, "ResolveExisting");
    return full;
}

// The candidate of one PATH entry, made of the entry in place: the entry without
// one trailing "\\", then "\\" and the name; true when it is there.
static bool TryPathEntry(ShortText& entry, const ShortText& name) {
    if (entry.Length > 0 && entry.Chars[entry.Length - 1] == '\\') entry.Length--;
    AppendChar(entry, '\\');
    AppendText(entry, name);
    return FileExists(entry);
}

ShortText FindOnPath(const ShortText& name) {
    char value[ShortTextCapacity + 1];
    DosPathVariable(value, sizeof value);
    ShortText entry = EmptyText();
    for (const char* at = value;; at++) {
        if (*at != ';' && *at != 0) {
            AppendChar(entry, (uint8_t)*at);
            continue;
        }
        // The text after the last ";" is an entry only when it is not empty.
        if ((*at == ';' || entry.Length > 0) && TryPathEntry(entry, name)) return entry;
        if (*at == 0) break;
        entry.Length = 0;
    }
    if (FileExists(name)) return name;
    return EmptyText();
}
