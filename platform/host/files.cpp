// files.cpp: directory search, attributes, and the calls on names (open, create,
// delete, rename, make directory) on host directories; a name on a drive that is a
// disk image goes to image_files.cpp instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/handles.h"
#include "platform/host/image_files.h"
#include "platform/platform.h"

const uint16_t DosErrorNotSameDevice = 17;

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

// The attribute bits DOS reports for an entry.
static uint8_t AttributesOf(const HostEntry& e) {
    if (e.IsDirectory) return DosAttrDirectory;
    return (uint8_t)(DosAttrArchive | (e.ReadOnly ? DosAttrReadOnly : 0));
}

static void FillFoundEntry(const HostEntry& e, DosFoundEntry* out) {
    out->Attr = AttributesOf(e);
    out->Time = e.Time;
    out->Size = e.Size;
    std::snprintf(out->Name, sizeof out->Name, "%s", e.DosForm.c_str());
}

static uint16_t NextResult(DosFoundEntry* entry) {
    if (SearchNext >= SearchResults.size()) return DosErrorNoMoreFiles;
    *entry = SearchResults[SearchNext++];
    return 0;
}

// True when a name parses to one on a disk-image drive, which is then `name`.
// A name that does not parse goes the folder way, which gives the parse error.
static bool OnImage(const char* text, DosName* name) {
    return ParseDosName(text, false, name) == 0 && DriveIsImage(name->Drive);
}

uint16_t DosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry) {
    SearchResults.clear();
    SearchNext = 0;
    DosName name;
    uint16_t error = ParseDosName(pattern, true, &name);
    if (error) return error == DosErrorFileNotFound ? DosErrorNoMoreFiles : error;
    if (name.Parts.empty()) return DosErrorNoMoreFiles;
    if (DriveIsImage(name.Drive)) {
        error = ImageFindAll(name, mask, &SearchResults);
        return error ? error : NextResult(entry);
    }
    std::string dir;
    error = HostDirectoryOf(name, &dir);
    if (error) return error;
    const std::vector<HostEntry>* listed;
    error = ListDosEntries(dir, &listed);
    if (error) return error;
    const std::string& wanted = name.Parts.back();
    std::vector<HostEntry> candidates;
    if (name.Parts.size() > 1) {  // a subdirectory holds "." and ".." entries
        for (const char* dots : {".", ".."}) {
            HostEntry e;
            e.DosForm = dots;
            e.IsDirectory = true;
            candidates.push_back(e);
        }
    }
    for (const HostEntry& e : *listed) candidates.push_back(e);
    for (HostEntry& e : candidates) {
        if (e.IsDirectory && !(mask & DosAttrDirectory)) continue;
        if (!MatchesPattern(e.DosForm, wanted)) continue;
        RefreshEntry(&e);
        SearchResults.emplace_back();
        FillFoundEntry(e, &SearchResults.back());
    }
    return NextResult(entry);
}

uint16_t DosFindNext(DosFoundEntry* entry) { return NextResult(entry); }

uint16_t DosGetAttributes(const char* text, uint8_t* attr) {
    if (HasWildcards(text)) return DosErrorPathNotFound;
    DosName name;
    if (OnImage(text, &name)) return ImageGetAttributes(name, attr);
    DosLookup found;
    uint16_t error = LookUpDosName(text, &found);
    if (error) return error;
    *attr = AttributesOf(found.Entry);
    return 0;
}

uint16_t DosMakeDirectory(const char* text) {
    DosName name;
    if (OnImage(text, &name)) return ImageMakeDirectory(name);
    DosLookup found;
    uint16_t error = LookUpDosName(text, &found);
    if (error == 0) return DosErrorAccessDenied;  // the name is taken
    if (!found.Free) return found.Parsed ? error : DosErrorPathNotFound;
    if (mkdir((found.Directory + "/" + found.Name.Parts.back()).c_str(), 0777) != 0)
        return DosErrorAccessDenied;
    NoteNewEntry(found.Directory, found.Name.Parts.back());
    return 0;
}

// Opens an existing file; `flags` are the host open flags. The entry is opened
// itself: a symbolic link put in its place since the lookup is not followed.
static uint16_t OpenExisting(const char* text, int flags, bool writing, uint16_t* handle) {
    DosLookup found;
    uint16_t error = LookUpDosName(text, &found);
    if (error) return error;
    const HostEntry& entry = found.Entry;
    if (entry.IsDirectory || (writing && entry.ReadOnly)) return DosErrorAccessDenied;
    int fd = open(entry.HostPath.c_str(), flags | O_NOFOLLOW);
    if (fd < 0) return DosErrorAccessDenied;
    *handle = NewHandle(std::make_unique<OpenFile>(fd));
    return 0;
}

// Opens a file on a disk-image drive behind a new handle.
static uint16_t OpenOnImage(const DosName& name, ImageOpening how, uint16_t* handle) {
    std::unique_ptr<OpenFile> file;
    uint16_t error = ImageOpen(name, how, &file);
    if (!error) *handle = NewHandle(std::move(file));
    return error;
}

uint16_t DosOpenForReading(const char* text, uint16_t* handle) {
    DosName name;
    if (OnImage(text, &name)) return OpenOnImage(name, ImageOpening::Reading, handle);
    return OpenExisting(text, O_RDONLY, false, handle);
}

uint16_t DosOpenForWriting(const char* text, uint16_t* handle) {
    DosName name;
    if (OnImage(text, &name)) return OpenOnImage(name, ImageOpening::Writing, handle);
    return OpenExisting(text, O_WRONLY, true, handle);
}

uint16_t DosCreate(const char* text, uint16_t* handle) {
    DosName name;
    if (OnImage(text, &name)) return OpenOnImage(name, ImageOpening::Creating, handle);
    DosLookup found;
    uint16_t error = LookUpDosName(text, &found);
    // DOS opens a created file for reading and writing (function 3Ch). An existing
    // file is emptied through itself; a new one is made exclusively, so neither can
    // write through a symbolic link (which is no DOS entry, so a name can look free).
    int fd;
    if (error == 0) {
        if (found.Entry.IsDirectory || found.Entry.ReadOnly) return DosErrorAccessDenied;
        fd = open(found.Entry.HostPath.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW);
    } else if (found.Free) {
        std::string path = found.Directory + "/" + found.Name.Parts.back();
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0) NoteNewEntry(found.Directory, found.Name.Parts.back());
    } else {
        return error;
    }
    if (fd < 0) return DosErrorAccessDenied;
    *handle = NewHandle(std::make_unique<OpenFile>(fd));
    return 0;
}

uint16_t DosDelete(const char* text) {
    if (HasWildcards(text)) return DosErrorPathNotFound;
    DosName name;
    if (OnImage(text, &name)) return ImageDelete(name);
    DosLookup found;
    uint16_t error = LookUpDosName(text, &found);
    if (error) return error;
    if (found.Entry.IsDirectory || found.Entry.ReadOnly) return DosErrorAccessDenied;
    if (unlink(found.Entry.HostPath.c_str()) != 0) return DosErrorAccessDenied;
    NoteGoneEntry(found.Directory, found.Entry.DosForm);
    return 0;
}

static uint16_t RenameOnFolder(const char* from, const char* to) {
    DosLookup source, target;
    uint16_t error = LookUpDosName(from, &source);
    if (error) return error;
    error = LookUpDosName(to, &target);
    if (!target.Parsed) return error;
    if (target.Name.Drive != source.Name.Drive) return DosErrorNotSameDevice;
    if (error == 0) return DosErrorAccessDenied;  // the new name is taken
    if (!target.Free) return error;
    std::string path = target.Directory + "/" + target.Name.Parts.back();
    // Never over a host entry that is no DOS entry (a symbolic link under that name).
    if (renameat2(AT_FDCWD, source.Entry.HostPath.c_str(), AT_FDCWD, path.c_str(),
                  RENAME_NOREPLACE) != 0)
        return DosErrorAccessDenied;
    NoteGoneEntry(source.Directory, source.Entry.DosForm);
    NoteNewEntry(target.Directory, target.Name.Parts.back());
    return 0;
}

uint16_t DosRename(const char* from, const char* to) {
    if (HasWildcards(from) || HasWildcards(to)) return DosErrorPathNotFound;
    DosName source, target;
    if (OnImage(from, &source)) {
        uint16_t error = ParseDosName(to, false, &target);
        return error ? error : ImageRename(source, target);
    }
    return RenameOnFolder(from, to);
}
