// files.cpp: directory search, attributes, and the calls on names (open, create,
// delete, rename, make directory). Each name is parsed as DOS parses it and the
// call handed to the backend of its drive (drives.h), a host folder or a disk image.
#include <vector>

#include "platform/host/drives.h"
#include "platform/platform.h"

static std::vector<DosFoundEntry> SearchResults;
static size_t SearchNext;

// True when a name holds a wildcard. DOS refuses wildcards outside a directory
// search: the attribute query, delete and rename give 3 (path not found), opening
// and creating give 2 (file not found), as ParseDosName does.
static bool HasWildcards(const char* text) {
    for (; *text; text++)
        if (*text == '*' || *text == '?') return true;
    return false;
}

static uint16_t NextResult(DosFoundEntry* entry) {
    if (SearchNext >= SearchResults.size()) return DosErrorNoMoreFiles;
    *entry = SearchResults[SearchNext++];
    return 0;
}

uint16_t DosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry) {
    SearchResults.clear();
    SearchNext = 0;
    DosName name;
    uint16_t error = ParseDosName(pattern, true, &name);
    if (error) return error == DosErrorFileNotFound ? DosErrorNoMoreFiles : error;
    if (name.Parts.empty()) return DosErrorNoMoreFiles;
    error = DriveOf(name).Search(name, mask, &SearchResults);
    return error ? error : NextResult(entry);
}

uint16_t DosFindNext(DosFoundEntry* entry) { return NextResult(entry); }

uint16_t DosGetAttributes(const char* text, uint8_t* attr) {
    if (HasWildcards(text)) return DosErrorPathNotFound;
    DosName name;
    uint16_t error = ParseDosName(text, false, &name);
    return error ? error : DriveOf(name).Attributes(name, attr);
}

// A name that does not parse is path not found here, whatever was wrong with it.
uint16_t DosSetAttributes(const char* text, uint8_t attr) {
    if (HasWildcards(text)) return DosErrorPathNotFound;
    if (attr & (DosAttrDirectory | DosAttrVolume)) return DosErrorAccessDenied;
    DosName name;
    uint16_t error = ParseDosName(text, false, &name);
    return error ? error : DriveOf(name).SetAttributes(name, attr);
}

uint16_t DosRemoveDirectory(const char* text) {
    if (HasWildcards(text)) return DosErrorPathNotFound;
    DosName name, current;
    uint16_t error = ParseDosName(text, false, &name);
    if (error) return DosErrorPathNotFound;
    if (name.Parts.empty()) return DosErrorAccessDenied;  // the root
    if (CurrentDirectoryOf(name.Drive, &current) && current.Parts == name.Parts)
        return DosErrorAccessDenied;
    return DriveOf(name).RemoveDirectory(name);
}

// The host refuses by its own listing, which costs no look: `absent` is not needed.
uint16_t DosMakeDirectory(const char* text, bool) {
    DosName name;
    if (ParseDosName(text, false, &name) != 0) return DosErrorPathNotFound;
    return DriveOf(name).MakeDirectory(name);
}

static uint16_t Open(const char* text, Opening how, uint16_t* handle) {
    DosName name;
    std::unique_ptr<OpenFile> file;
    uint16_t error = ParseDosName(text, false, &name);
    if (!error) error = DriveOf(name).Open(name, how, &file);
    if (!error) *handle = NewHandle(std::move(file));
    return error;
}

uint16_t DosOpenForReading(const char* text, uint16_t* handle) {
    return Open(text, Opening::Reading, handle);
}

uint16_t DosOpenForWriting(const char* text, uint16_t* handle) {
    return Open(text, Opening::Writing, handle);
}

// A new file: a name any entry has is refused (a file's 80, as function 5Bh gives
// it; a directory's 5), and the backend makes it exclusively.
uint16_t DosCreateNew(const char* text, uint16_t* handle) {
    DosName name;
    uint8_t attr;
    if (ParseDosName(text, false, &name) == 0 && DriveOf(name).Attributes(name, &attr) == 0)
        return attr & DosAttrDirectory ? DosErrorAccessDenied : DosErrorFileExists;
    return Open(text, Opening::Creating, handle);
}

// The host refuses by its own listing, which costs no look: `attr` is not needed.
uint16_t DosDelete(const char* text, uint8_t) {
    if (HasWildcards(text)) return DosErrorPathNotFound;
    DosName name;
    uint16_t error = ParseDosName(text, false, &name);
    return error ? error : DriveOf(name).Delete(name);
}

uint16_t DosRename(const char* from, const char* to) {
    if (HasWildcards(from) || HasWildcards(to)) return DosErrorPathNotFound;
    DosName source;
    uint16_t error = ParseDosName(from, false, &source);
    return error ? error : DriveOf(source).Rename(source, to);
}

uint16_t DosKeepOwnership(const char* from, const char* to) {
    DosName source, target;
    uint16_t error = ParseDosName(from, false, &source);
    if (!error) error = ParseDosName(to, false, &target);
    if (error) return error;
    if (source.Drive != target.Drive) return DosErrorNotSameDevice;
    return DriveOf(target).KeepOwnership(source, target);
}
