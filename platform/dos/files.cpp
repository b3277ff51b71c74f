// files.cpp: directory search, attributes and the calls on names (open, create,
// delete, rename, make directory) through INT 21h; the calls on handles are in
// handles.cpp.
#include "platform/dos/dos_calls.h"
#include "platform/dos/write_room.h"
#include "platform/platform.h"

// The disk transfer area of every directory search (43 bytes, layout by DOS).
static uint8_t SearchArea[43];

static void CopyFoundEntry(DosFoundEntry* entry) {
    entry->Attr = SearchArea[0x15];
    entry->Time = (uint32_t)SearchArea[0x16] | (uint32_t)SearchArea[0x17] << 8 |
                  (uint32_t)SearchArea[0x18] << 16 | (uint32_t)SearchArea[0x19] << 24;
    entry->Size = (uint32_t)SearchArea[0x1A] | (uint32_t)SearchArea[0x1B] << 8 |
                  (uint32_t)SearchArea[0x1C] << 16 | (uint32_t)SearchArea[0x1D] << 24;
    for (int i = 0; i < 13; i++) entry->Name[i] = (char)SearchArea[0x1E + i];
    entry->Name[12] = 0;
}

uint16_t DosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry) {
    DosRegisters dta = {.ax = 0x1A00, .dx = Near(SearchArea)};
    CallDos(dta);
    DosRegisters r = {.ax = 0x4E00, .cx = mask, .dx = Near(pattern)};
    bool carry = CallDos(r);
    if (!carry) CopyFoundEntry(entry);
    return ErrorCode(carry, r);
}

// Nothing else moves the disk transfer area, so FindFirst's setting holds.
uint16_t DosFindNext(DosFoundEntry* entry) {
    DosRegisters r = {.ax = 0x4F00};
    bool carry = CallDos(r);
    if (!carry) CopyFoundEntry(entry);
    return ErrorCode(carry, r);
}

// MS-DOS refuses some requests before it touches the disk, and DOSBox's FAT driver
// does not: wildcards outside a directory search (it works on the first match or
// makes entries named *.BAK), writing or deleting a read-only file or a directory,
// making a directory over an existing name (it makes a second entry). Those
// requests are refused here with DOS's own error codes.
static bool HasWildcards(const char* name) {
    for (; *name; name++)
        if (*name == '*' || *name == '?') return true;
    return false;
}

static uint16_t QueryAttributes(const char* name, uint8_t* attr) {
    DosRegisters r = {.ax = 0x4300, .dx = Near(name)};
    bool carry = CallDos(r);
    if (!carry) *attr = (uint8_t)r.cx;
    return ErrorCode(carry, r);
}

// The name DosGetAttributes last found absent, until the next call that makes or
// renames an entry (opening a file makes none): a create of a free name just
// looked up is not looked up again.
static char AbsentName[DosNameCapacity];

static bool IsAbsentName(const char* name) {
    for (uint16_t i = 0; i < DosNameCapacity; i++) {
        if (AbsentName[i] != name[i]) return false;
        if (name[i] == 0) return true;
    }
    return false;
}

// 0, or the error DOS gives for writing or deleting the existing entry `name`.
static uint16_t WriteRefusal(const char* name) {
    uint8_t attr;
    if (IsAbsentName(name) || QueryAttributes(name, &attr) != 0) return 0;
    return (attr & (DosAttrReadOnly | DosAttrDirectory)) ? DosErrorAccessDenied : 0;
}

// A name whose directory part runs through a file is path not found (3) on MS-DOS.
// DOSBox's FAT driver takes such a name for that file itself: it reads, writes,
// renames or deletes C:\WINDOWS\WEBFONTS for C:\WINDOWS\WEBFONTS\X.TTF. So the
// directory part is queried, and the name refused when DOS reports a file there.
// A failed query proves nothing (the root has no entry) and is left to DOS. The last
// directory found is remembered, and so are the directories on its way: DOSBox
// cannot rename or remove a directory, so one stays a directory for the run (on
// MS-DOS the check is DOS's own anyway).
static char KnownDirectory[DosNameCapacity];

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// True when `name`'s first `length` bytes are KnownDirectory or a directory on its way.
static bool OnKnownDirectory(const char* name, uint16_t length) {
    for (uint16_t i = 0; i < length; i++)
        if (KnownDirectory[i] != name[i]) return false;
    return KnownDirectory[length] == 0 || IsSeparator(KnownDirectory[length]);
}

static bool RunsThroughFile(const char* name) {
    uint16_t length = 0, cut = 0;
    for (; name[length]; length++)
        if (IsSeparator(name[length])) cut = length;
    // No directory part, or only the root ("\X", "C:\X"): nothing to look at.
    if (!IsSeparator(name[cut]) || cut == 0 || (cut == 2 && name[1] == ':')) return false;
    if (cut >= DosNameCapacity || OnKnownDirectory(name, cut)) return false;
    char directory[DosNameCapacity];
    for (uint16_t i = 0; i < cut; i++) directory[i] = name[i];
    directory[cut] = 0;
    uint8_t attr;
    if (QueryAttributes(directory, &attr) != 0) return false;
    if (!(attr & DosAttrDirectory)) return true;
    for (uint16_t i = 0; i <= cut; i++) KnownDirectory[i] = directory[i];
    return false;
}

uint16_t DosGetAttributes(const char* name, uint8_t* attr) {
    if (HasWildcards(name)) return DosErrorPathNotFound;
    uint16_t error = QueryAttributes(name, attr);
    if (error == 0 && RunsThroughFile(name)) return DosErrorPathNotFound;
    AbsentName[0] = 0;
    if (error == DosErrorFileNotFound)
        for (uint16_t i = 0; i < DosNameCapacity && (AbsentName[i] = name[i]) != 0; i++) {
        }
    return error;
}

uint16_t DosMakeDirectory(const char* name) {
    uint8_t attr;
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    if (QueryAttributes(name, &attr) == 0) return DosErrorAccessDenied;
    AbsentName[0] = 0;
    ForgetFreeSpace();
    DosRegisters r = {.ax = 0x3900, .dx = Near(name)};
    return ErrorCode(CallDos(r), r);
}

uint16_t DosSetAttributes(const char* name, uint8_t attr) {
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    if (attr & (DosAttrDirectory | DosAttrVolume)) return DosErrorAccessDenied;
    uint8_t now;
    uint16_t error = QueryAttributes(name, &now);
    if (error) return error;
    if (now & DosAttrDirectory) return DosErrorAccessDenied;
    DosRegisters r = {.ax = 0x4301, .cx = attr, .dx = Near(name)};
    return ErrorCode(CallDos(r), r);
}

uint16_t DosRemoveDirectory(const char* name) {
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    uint8_t attr;
    uint16_t error = QueryAttributes(name, &attr);
    if (error == DosErrorFileNotFound) return DosErrorPathNotFound;
    if (error) return error;
    if (!(attr & DosAttrDirectory)) return DosErrorAccessDenied;
    KnownDirectory[0] = 0;
    AbsentName[0] = 0;
    DosRegisters r = {.ax = 0x3A00, .dx = Near(name)};
    error = ErrorCode(CallDos(r), r);
    return error == 16 ? DosErrorAccessDenied : error;  // 16: the current directory
}

static uint16_t OpenHandle(uint16_t function, const char* name, uint16_t* handle) {
    DosRegisters r = {.ax = function, .dx = Near(name)};
    bool carry = CallDos(r);
    if (!carry) ForgetHandle(*handle = r.ax);
    return ErrorCode(carry, r);
}

// A read is checked only once it succeeded: a failed one changed nothing.
uint16_t DosOpenForReading(const char* name, uint16_t* handle) {
    if (HasWildcards(name)) return DosErrorFileNotFound;
    uint16_t error = OpenHandle(0x3D00, name, handle);
    if (error == 0 && RunsThroughFile(name)) {
        DosClose(*handle);
        return DosErrorPathNotFound;
    }
    return error;
}

uint16_t DosOpenForWriting(const char* name, uint16_t* handle) {
    if (HasWildcards(name)) return DosErrorFileNotFound;
    if (RunsThroughFile(name)) return DosErrorPathNotFound;
    if (uint16_t refused = WriteRefusal(name)) return refused;
    return OpenHandle(0x3D01, name, handle);
}

uint16_t DosCreate(const char* name, uint16_t* handle) {
    if (HasWildcards(name)) return DosErrorFileNotFound;
    if (RunsThroughFile(name)) return DosErrorPathNotFound;
    if (uint16_t refused = WriteRefusal(name)) return refused;
    AbsentName[0] = 0;
    NoteNewEntry();
    return OpenHandle(0x3C00, name, handle);  // CX = 0: normal attributes
}

uint16_t DosDelete(const char* name) {
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    if (uint16_t refused = WriteRefusal(name)) return refused;
    DosRegisters r = {.ax = 0x4100, .dx = Near(name)};
    return ErrorCode(CallDos(r), r);
}

uint16_t DosRename(const char* from, const char* to) {
    if (HasWildcards(from) || HasWildcards(to)) return DosErrorPathNotFound;
    if (RunsThroughFile(from) || RunsThroughFile(to)) return DosErrorPathNotFound;
    AbsentName[0] = 0;
    NoteNewEntry();
    DosRegisters r = {.ax = 0x5600, .dx = Near(from), .di = Near(to)};
    return ErrorCode(CallDos(r), r);
}
