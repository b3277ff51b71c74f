// files.cpp: directory search, attributes and the calls on names (open, create,
// delete, rename, make and remove a directory) through INT 21h, with the refusals
// MS-DOS makes and DOSBox's FAT driver does not (refusals.h); the calls on
// handles are in handles.cpp.
#include "platform/dos/dos_calls.h"
#include "platform/dos/refusals.h"
#include "platform/dos/system.h"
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

// A name is checked against a file in its directory part only once the look
// succeeded: a failed one changed nothing.
uint16_t DosGetAttributes(const char* name, uint8_t* attr) {
    if (HasWildcards(name)) return DosErrorPathNotFound;
    uint16_t error = QueryAttributes(name, attr);
    if (error == 0 && RunsThroughFile(name)) return DosErrorPathNotFound;
    return error;
}

uint16_t DosMakeDirectory(const char* name, bool absent) {
    uint8_t attr;
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    if (!absent && QueryAttributes(name, &attr) == 0) return DosErrorAccessDenied;
    NoteDirectoryMade();
    DosRegisters r = {.ax = 0x3900, .dx = Near(name)};
    uint16_t error = ErrorCode(CallDos(r), r);
    if (!error) NoteDirectory(name);
    return error;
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
    ForgetDirectories();
    DosRegisters r = {.ax = 0x3A00, .dx = Near(name)};
    error = ErrorCode(CallDos(r), r);
    return error == DosErrorCurrentDirectory ? DosErrorAccessDenied : error;
}

static uint16_t OpenHandle(uint16_t function, const char* name, uint16_t* handle) {
    DosRegisters r = {.ax = function, .dx = Near(name)};  // CX = 0: normal attributes
    bool carry = CallDos(r);
    if (!carry) ForgetHandle(*handle = r.ax);
    return ErrorCode(carry, r);
}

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

// Function 5Bh refuses a file of the name itself, and the caller has looked
// (platform.h), so the name is no directory's: no look of its own. The drive of a
// name that gives one, or the current drive of a name that does not once it is
// known, is told to the free space guard, which then asks nothing of the handle
// (else it asks the device word, 4400h).
uint16_t DosCreateNew(const char* name, uint16_t* handle) {
    if (HasWildcards(name)) return DosErrorFileNotFound;
    if (RunsThroughFile(name)) return DosErrorPathNotFound;
    NoteNewEntry();
    uint16_t error = OpenHandle(0x5B00, name, handle);
    uint8_t drive = name[1] == ':' ? (uint8_t)((name[0] | 0x20) - 'a') : CurrentDrive;
    if (!error && drive != NoDrive) NoteFileMade(*handle, drive);
    return error;
}

uint16_t DosDelete(const char* name, uint8_t attr) {
    if (HasWildcards(name) || RunsThroughFile(name)) return DosErrorPathNotFound;
    uint16_t refused = attr == DosAttrNotLooked                             ? WriteRefusal(name)
                       : (attr & (DosAttrReadOnly | DosAttrDirectory)) != 0 ? DosErrorAccessDenied
                                                                            : 0;
    if (refused) return refused;
    DosRegisters r = {.ax = 0x4100, .dx = Near(name)};
    return ErrorCode(CallDos(r), r);
}

uint16_t DosRename(const char* from, const char* to) {
    if (HasWildcards(from) || HasWildcards(to)) return DosErrorPathNotFound;
    if (RunsThroughFile(from) || RunsThroughFile(to)) return DosErrorPathNotFound;
    NoteNewEntry();
    DosRegisters r = {.ax = 0x5600, .dx = Near(from), .di = Near(to)};
    return ErrorCode(CallDos(r), r);
}

// DOS keeps no owner, group or mode of a file: its attributes are all it has.
uint16_t DosKeepOwnership(const char*, const char*) { return 0; }
