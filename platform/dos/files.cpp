// files.cpp: directory search, attributes and the calls on names (open, create,
// delete, rename, make directory) through INT 21h; the calls on handles are in
// handles.cpp.
#include "platform/dos/copy_buffer.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/known_names.h"
#include "platform/dos/parked_file.h"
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
    if (uint16_t error = FlushWriteBehind()) return error;  // a size may be the held file's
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
    size_t n = __builtin_strlen(name);
    return __builtin_memchr(name, '*', n) || __builtin_memchr(name, '?', n);
}

// Before a call on a name that may change an entry or open a file: the bytes
// written behind go to DOS (the name may be their file's) and the parked file is
// closed (parked_file.h).
static uint16_t BeforeNameCall() {
    CloseParkedFile();
    return FlushWriteBehind();
}

static uint16_t QueryAttributes(const char* name, uint8_t* attr) {
    DosRegisters r = {.ax = 0x4300, .dx = Near(name)};
    bool carry = CallDos(r);
    if (!carry) *attr = (uint8_t)r.cx;
    return ErrorCode(carry, r);
}

// A name known to be absent (known_names.h) is not looked at: a create of a free
// name just looked up, a name in the directory the program made.
static bool KnownAbsent(const char* name) { return IsKnownAbsent(name) || IsAbsentFromNewDirectory(name); }

// 0, or the error DOS gives for writing or deleting the existing entry `name`.
static uint16_t WriteRefusal(const char* name) {
    uint8_t attr;
    if (KnownAbsent(name) || QueryAttributes(name, &attr) != 0) return 0;
    return (attr & (DosAttrReadOnly | DosAttrDirectory)) ? DosErrorAccessDenied : 0;
}

// A name whose directory part runs through a file is path not found (3) on MS-DOS.
// DOSBox's FAT driver takes such a name for that file itself: it reads, writes,
// renames or deletes C:\WINDOWS\WEBFONTS for C:\WINDOWS\WEBFONTS\X.TTF. So the
// directory part is queried, and the name refused when DOS reports a file there.
// A failed query proves nothing (the root has no entry) and is left to DOS. The
// directories found are remembered (known_names.h).
static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

static bool RunsThroughFile(const char* name) {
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
    NoteDirectory(directory, cut);
    return false;
}

uint16_t DosGetAttributes(const char* name, uint8_t* attr) {
    if (HasWildcards(name)) return DosErrorPathNotFound;
    if (KnownAbsent(name)) return DosErrorFileNotFound;
    uint16_t error = QueryAttributes(name, attr);
    if (error == 0 && RunsThroughFile(name)) return DosErrorPathNotFound;
    if (error == DosErrorFileNotFound) NoteAbsent(name);
    return error;
}

uint16_t DosMakeDirectory(const char* name) {
    uint8_t attr;
    if (uint16_t error = BeforeNameCall()) return error;
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    if (!KnownAbsent(name) && QueryAttributes(name, &attr) == 0) return DosErrorAccessDenied;
    NoteEntryMade(name);
    NoteDirectoryMade();
    DosRegisters r = {.ax = 0x3900, .dx = Near(name)};
    uint16_t error = ErrorCode(CallDos(r), r);
    if (!error) {
        NoteNewDirectory(name);
        NoteDirectory(name, (uint16_t)__builtin_strlen(name));
    }
    return error;
}

uint16_t DosSetAttributes(const char* name, uint8_t attr) {
    if (uint16_t error = BeforeNameCall()) return error;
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
    if (uint16_t error = BeforeNameCall()) return error;
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    uint8_t attr;
    uint16_t error = QueryAttributes(name, &attr);
    if (error == DosErrorFileNotFound) return DosErrorPathNotFound;
    if (error) return error;
    if (!(attr & DosAttrDirectory)) return DosErrorAccessDenied;
    ForgetDirectories();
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

// A read is checked only once it succeeded: a failed one changed nothing. The
// parked file of the same name is opened again without a call (parked_file.h).
uint16_t DosOpenForReading(const char* name, uint16_t* handle) {
    if (ReuseParkedFile(name, handle)) return 0;
    if (uint16_t error = BeforeNameCall()) return error;
    if (HasWildcards(name)) return DosErrorFileNotFound;
    uint16_t error = OpenHandle(0x3D00, name, handle);
    if (error == 0 && RunsThroughFile(name)) {
        DosClose(*handle);
        return DosErrorPathNotFound;
    }
    if (error == 0) NoteOpenedForReading(*handle, name);
    return error;
}

uint16_t DosOpenForWriting(const char* name, uint16_t* handle) {
    if (uint16_t error = BeforeNameCall()) return error;
    if (HasWildcards(name)) return DosErrorFileNotFound;
    if (RunsThroughFile(name)) return DosErrorPathNotFound;
    if (uint16_t refused = WriteRefusal(name)) return refused;
    return OpenHandle(0x3D01, name, handle);
}

uint16_t DosCreate(const char* name, uint16_t* handle) {
    if (uint16_t error = BeforeNameCall()) return error;
    if (HasWildcards(name)) return DosErrorFileNotFound;
    if (RunsThroughFile(name)) return DosErrorPathNotFound;
    if (uint16_t refused = WriteRefusal(name)) return refused;
    NoteEntryMade(name);
    NoteNewEntry();
    return OpenHandle(0x3C00, name, handle);  // CX = 0: normal attributes
}

uint16_t DosDelete(const char* name) {
    if (uint16_t error = BeforeNameCall()) return error;
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    if (uint16_t refused = WriteRefusal(name)) return refused;
    DosRegisters r = {.ax = 0x4100, .dx = Near(name)};
    return ErrorCode(CallDos(r), r);
}

uint16_t DosRename(const char* from, const char* to) {
    if (uint16_t error = BeforeNameCall()) return error;
    if (HasWildcards(from) || HasWildcards(to)) return DosErrorPathNotFound;
    if (RunsThroughFile(from) || RunsThroughFile(to)) return DosErrorPathNotFound;
    NoteEntryMade(to);
    NoteNewEntry();
    DosRegisters r = {.ax = 0x5600, .dx = Near(from), .di = Near(to)};
    return ErrorCode(CallDos(r), r);
}

// DOS keeps no owner, group or mode of a file: its attributes are all it has.
uint16_t DosKeepOwnership(const char*, const char*) { return 0; }
