// folder_drive.cpp: a drive that is a host folder. DOS names are resolved against
// the host directories the way DOS would: entries whose names are valid 8.3 names
// are DOS's, matched without regard to case; new ones get upper-case names; a
// file without the owner's write bit is read-only. Each directory's listing is
// read once and kept true to what the program itself does in it.
#include "platform/host/folder_drive.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/host/host_console.h"
#include "platform/host/host_refusal.h"

// A directory entry of the host seen as DOS sees it. A file's details are looked
// at where they are first needed (Detailed), not when its directory is read.
struct HostEntry {
    std::string DosForm;   // 8.3 name in upper case
    std::string HostPath;  // path on the host
    bool IsDirectory = false;
    bool Detailed = false;  // ReadOnly, Size and Time are known (a directory has none)
    bool ReadOnly = false;
    uint32_t Size = 0;
    uint32_t Time = 0;  // packed DOS date and time
};

// What a parsed DOS name stands for on the host.
struct DosLookup {
    std::string Directory;  // host directory of its last component, when that exists
    HostEntry Entry;        // the entry, when it exists
    bool Free = false;      // its directory has no such entry: one can be made under it
};

// Packs a host time as a DOS date and time word pair.
static uint32_t PackedTime(time_t t) {
    struct tm local;
    localtime_r(&t, &local);
    int year = local.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    uint32_t date = (uint32_t)(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    uint32_t clock = (uint32_t)(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | clock;
}

// The details of the entry `name` of the directory open on `directory` (or
// AT_FDCWD for a path), as its stat gives them. A file is read-only without the
// owner's write bit, and also when this user may not write it (another user's
// file, a read-only file system).
static void FillFromStat(const struct stat& st, int directory, const char* name, HostEntry* entry) {
    entry->IsDirectory = S_ISDIR(st.st_mode);
    entry->Detailed = true;
    entry->ReadOnly = !entry->IsDirectory &&
                      (!(st.st_mode & S_IWUSR) ||
                       faccessat(directory, name, W_OK, AT_EACCESS) != 0);
    entry->Size = entry->IsDirectory ? 0 : (uint32_t)st.st_size;
    entry->Time = PackedTime(st.st_mtime);
}

// Looks at a listed entry's details afresh (the program may have written the
// file): 0, 2 when it went since, or the error of a look that failed.
static uint16_t Detail(HostEntry* entry) {
    struct stat st;
    if (entry->IsDirectory) return 0;
    if (lstat(entry->HostPath.c_str(), &st) != 0) return DosErrorOfHost(errno, DosErrorDiskRead);
    if (!S_ISREG(st.st_mode)) return DosErrorFileNotFound;  // no DOS entry any more
    FillFromStat(st, AT_FDCWD, entry->HostPath.c_str(), entry);
    return 0;
}

// The attribute bits DOS reports for an entry.
static uint8_t AttributesOf(const HostEntry& e) {
    if (e.IsDirectory) return DosAttrDirectory;
    return (uint8_t)(DosAttrArchive | (e.ReadOnly ? DosAttrReadOnly : 0));
}

static bool HostPathBefore(const HostEntry& a, const HostEntry& b) { return a.HostPath < b.HostPath; }

// Names on standard error, once each, a host file or folder that DOS cannot see
// because its name is no 8.3 name, so that a user knows why it is missing.
static void TellNotSeen(const std::string& hostPath) {
    static std::set<std::string> told;
    if (!told.insert(hostPath).second) return;
    FlushConsoleOutput();
    std::fprintf(stderr, "qorval: not seen by DOS (not an 8.3 name): %s\n", hostPath.c_str());
}

// Reads a host directory's DOS entries, sorted by host name: files and directories
// with valid 8.3 names; symbolic links and other kinds of entry are not DOS
// entries. 0, or the error of a directory or an entry that cannot be read (5 when
// that is refused, 100 for a read error): never an empty or a shorter listing.
static uint16_t ReadDosEntries(const std::string& hostDirectory, std::vector<HostEntry>* entries) {
    entries->clear();
    DIR* dir = opendir(hostDirectory.c_str());
    if (!dir) return errno == ENOENT ? DosErrorPathNotFound : DosErrorOfHost(errno, DosErrorDiskRead);
    uint16_t error = 0;
    while (!error) {
        errno = 0;
        struct dirent* d = readdir(dir);
        if (!d) {
            if (errno) error = DosErrorOfHost(errno, DosErrorDiskRead);
            break;
        }
        std::string hostName = d->d_name;
        if (hostName == "." || hostName == "..") continue;
        // The entry itself, never what a symbolic link points to: a link is no DOS
        // entry. Its kind is the directory's word where the file system gives it, else
        // its stat's. One that went since the directory was read is no entry; one that
        // cannot be looked at is an error, never an absence.
        struct stat st;
        bool kindKnown = d->d_type == DT_DIR || d->d_type == DT_REG;
        if (!kindKnown && d->d_type != DT_UNKNOWN) continue;
        if (!kindKnown && fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) error = DosErrorOfHost(errno, DosErrorDiskRead);
            continue;
        }
        if (!kindKnown && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        HostEntry entry;
        entry.HostPath = hostDirectory + "/" + hostName;
        // A host name that DOS would shorten is not its own 8.3 name.
        if (!NormaliseComponent(hostName, false, &entry.DosForm) ||
            UpperAscii(hostName) != entry.DosForm) {
            if (hostName[0] != '.') TellNotSeen(entry.HostPath);  // not the host's hidden files
            continue;
        }
        entry.IsDirectory = kindKnown ? d->d_type == DT_DIR : S_ISDIR(st.st_mode);
        entries->push_back(entry);
    }
    closedir(dir);
    if (error) {
        entries->clear();
        return error;
    }
    std::sort(entries->begin(), entries->end(), HostPathBefore);
    return 0;
}

// The listings read so far, by host directory, for every folder drive. A listing
// stands until the program itself changes the names in that directory
// (ForgetListing); a file's details are looked at where they are first needed, and
// its size and time afresh where they are reported (Detail).
static std::map<std::string, std::vector<HostEntry>> Listings;
static bool KeepListings = false;

void KeepFolderListings(bool keep) {
    KeepListings = keep;
    Listings.clear();
}

void ForgetFolderListings() { Listings.clear(); }

// The DOS entries of a host directory, read once while listings are kept. 0, or the
// error of a directory that cannot be read, which is asked again next time.
static uint16_t ListDosEntries(const std::string& hostDirectory, std::vector<HostEntry>** entries) {
    if (!KeepListings) Listings.clear();  // each call reads the directory afresh
    auto cached = Listings.find(hostDirectory);
    if (cached == Listings.end()) {
        std::vector<HostEntry> read;
        uint16_t error = ReadDosEntries(hostDirectory, &read);
        if (error) return error;
        cached = Listings.emplace(hostDirectory, std::move(read)).first;
    }
    *entries = &cached->second;
    return 0;
}

// Drops the kept listing of a host directory and of every directory below it.
static void ForgetListing(const std::string& hostDirectory) {
    Listings.erase(hostDirectory);
    std::string below = hostDirectory + "/";
    auto at = Listings.lower_bound(below);
    while (at != Listings.end() && at->first.compare(0, below.size(), below) == 0)
        at = Listings.erase(at);
}

// Keeps a kept listing true to what the program itself did: it made `entry` (so
// named on the host too) in a host directory. A new file's details are looked at
// when they are needed, a renamed entry's are its own still.
static void NoteNewEntry(const std::string& hostDirectory, HostEntry entry) {
    auto cached = Listings.find(hostDirectory);
    if (cached == Listings.end()) return;
    entry.HostPath = hostDirectory + "/" + entry.DosForm;
    std::vector<HostEntry>& entries = cached->second;
    entries.insert(std::lower_bound(entries.begin(), entries.end(), entry, HostPathBefore), entry);
}

// A new entry of that name and kind.
static HostEntry MadeEntry(const std::string& dosForm, bool directory) {
    HostEntry entry;
    entry.DosForm = dosForm;
    entry.IsDirectory = directory;
    return entry;
}

// The program changed the entry `dosForm` of a host directory (its mode or owner):
// its details are looked at again where they are needed.
static void NoteChangedEntry(const std::string& hostDirectory, const std::string& dosForm) {
    auto cached = Listings.find(hostDirectory);
    if (cached == Listings.end()) return;
    for (HostEntry& entry : cached->second)
        if (entry.DosForm == dosForm) entry.Detailed = false;
}

static void NoteGoneEntry(const std::string& hostDirectory, const std::string& dosForm) {
    auto cached = Listings.find(hostDirectory);
    if (cached == Listings.end()) return;
    std::vector<HostEntry>& entries = cached->second;
    for (auto at = entries.begin(); at != entries.end(); ++at) {
        if (at->DosForm == dosForm) {
            ForgetListing(at->HostPath);  // a directory: the listings below it
            entries.erase(at);
            return;
        }
    }
}

// True for the errors of a file system that has no room for a new entry.
static bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// Two host entries that DOS would see as one (their names differ only in case):
// the name is refused, access denied, and the run ends with the refusal that names
// both, since the one DOS later finds may not be the one the run looked at.
static uint16_t RefuseTwins(const HostEntry& one, const HostEntry& other) {
    RefuseAtEnd({ExitDataUnusable, "two host entries are one DOS name, " + one.DosForm + ": " +
                                       one.HostPath + " and " + other.HostPath +
                                       " (rename or remove one of them)"});
    return DosErrorAccessDenied;
}

// Finds the entry of a DOS name in a host directory, with its details when
// `details` asks for them: 0, 2 when there is none, or the error of a directory
// that cannot be read, of two entries of that name, or of a look at the details.
static uint16_t FindInDirectory(const std::string& hostDirectory, const std::string& dosForm,
                                HostEntry* found, bool details = false) {
    std::vector<HostEntry>* entries;
    uint16_t error = ListDosEntries(hostDirectory, &entries);
    if (error) return error;
    HostEntry* match = nullptr;
    for (HostEntry& entry : *entries) {
        if (entry.DosForm != dosForm) continue;
        if (match) return RefuseTwins(*match, entry);
        match = &entry;
    }
    if (!match) return DosErrorFileNotFound;
    if (details && !match->Detailed && (error = Detail(match)) != 0) return error;
    *found = *match;
    return 0;
}

class FolderDrive : public Drive {
public:
    explicit FolderDrive(const std::string& root) : Root(root) {}

    uint16_t Search(const DosName& pattern, uint8_t mask, std::vector<DosFoundEntry>* found) override;
    uint16_t Attributes(const DosName& name, uint8_t* attr) override;
    bool IsDirectory(const DosName& name) override;
    uint16_t SetAttributes(const DosName& name, uint8_t attr) override;
    uint16_t MakeDirectory(const DosName& name) override;
    uint16_t RemoveDirectory(const DosName& name) override;
    uint16_t Open(const DosName& name, Opening how, std::unique_ptr<OpenFile>* file) override;
    uint16_t Delete(const DosName& name) override;
    uint16_t Rename(const DosName& from, const char* to) override;
    uint16_t KeepOwnership(const DosName& from, const DosName& to) override;
    VolumeSite Site() override { return SiteOfFolder(Root); }

private:
    uint16_t DirectoryOf(const DosName& name, std::string* hostDirectory);
    uint16_t LookUp(const DosName& name, DosLookup* out, bool details = false);
    uint16_t OpenExisting(const DosName& name, int flags, bool writing, int* fd);
    uint16_t Create(const DosName& name, int* fd);

    std::string Root;  // the host directory of the drive's root
};

std::unique_ptr<Drive> NewFolderDrive(const std::string& hostDirectory) {
    return std::make_unique<FolderDrive>(hostDirectory);
}

// The host directory that holds the last component of `name` (every earlier
// component must be an existing directory). Returns 0, 3, or the error of a
// directory on the way that cannot be read.
uint16_t FolderDrive::DirectoryOf(const DosName& name, std::string* hostDirectory) {
    std::string dir = Root;
    for (size_t i = 0; i + 1 < name.Parts.size(); i++) {
        HostEntry entry;
        uint16_t error = FindInDirectory(dir, name.Parts[i], &entry);
        if (error && error != DosErrorFileNotFound) return error;
        if (error || !entry.IsDirectory) return DosErrorPathNotFound;
        dir = entry.HostPath;
    }
    *hostDirectory = dir;
    return 0;
}

// Finds the entry of a name, with its details when `details` asks for them.
// Returns 0 when it exists; otherwise the DOS error code: 2 for a free name (`Free`
// set), 3 for a bad directory and for the root itself, the error of a directory on
// the way that cannot be read.
uint16_t FolderDrive::LookUp(const DosName& name, DosLookup* out, bool details) {
    *out = DosLookup();
    if (name.Parts.empty()) return DosErrorPathNotFound;  // the root itself
    uint16_t error = DirectoryOf(name, &out->Directory);
    if (error) return error;
    error = FindInDirectory(out->Directory, name.Parts.back(), &out->Entry, details);
    out->Free = error == DosErrorFileNotFound;
    return error;
}

uint16_t FolderDrive::Search(const DosName& pattern, uint8_t mask,
                             std::vector<DosFoundEntry>* found) {
    std::string dir;
    uint16_t error = DirectoryOf(pattern, &dir);
    if (error) return error;
    std::vector<HostEntry>* listed;
    error = ListDosEntries(dir, &listed);
    if (error) return error;
    std::vector<HostEntry*> candidates;
    HostEntry dots[2];
    if (pattern.Parts.size() > 1) {  // a subdirectory holds "." and ".." entries
        dots[0].DosForm = ".";
        dots[1].DosForm = "..";
        for (HostEntry& e : dots) {
            e.IsDirectory = true;
            candidates.push_back(&e);
        }
    }
    for (HostEntry& e : *listed) candidates.push_back(&e);
    std::map<std::string, const HostEntry*> seen;
    for (HostEntry* listedEntry : candidates) {
        HostEntry& e = *listedEntry;
        // Hidden, system and directory bits decide the match: a file has none here.
        if (!SearchAdmits(AttributesOf(e), mask) || !MatchesPattern(e.DosForm, pattern.Parts.back())) continue;
        error = Detail(&e);  // its size and time as they are now
        if (error == DosErrorFileNotFound) continue;
        if (error) return error;
        uint8_t attr = AttributesOf(e);
        auto twin = seen.emplace(e.DosForm, &e);
        if (!twin.second) return RefuseTwins(*twin.first->second, e);
        found->push_back(FoundEntry(e.DosForm, attr, e.Time, e.Size));
    }
    return 0;
}

uint16_t FolderDrive::Attributes(const DosName& name, uint8_t* attr) {
    DosLookup found;
    uint16_t error = LookUp(name, &found, true);
    if (error) return error;
    *attr = AttributesOf(found.Entry);
    return 0;
}

bool FolderDrive::IsDirectory(const DosName& name) {
    DosLookup found;
    return name.Parts.empty() || (LookUp(name, &found) == 0 && found.Entry.IsDirectory);
}

// A folder has the read-only bit only (the owner's write bit); hidden, system and
// archive have no host form and are let be.
uint16_t FolderDrive::SetAttributes(const DosName& name, uint8_t attr) {
    DosLookup found;
    uint16_t error = LookUp(name, &found);
    if (error) return error;
    if (found.Entry.IsDirectory) return DosErrorAccessDenied;
    struct stat st;
    if (lstat(found.Entry.HostPath.c_str(), &st) != 0) return DosErrorOfHost(errno, DosErrorDiskRead);
    mode_t mode = (attr & DosAttrReadOnly) ? (st.st_mode & ~(mode_t)0222) : (st.st_mode | S_IWUSR);
    if (chmod(found.Entry.HostPath.c_str(), mode & 07777) != 0)
        return DosErrorOfHost(errno, DosErrorDiskWrite);
    NoteChangedEntry(found.Directory, found.Entry.DosForm);
    return 0;
}

uint16_t FolderDrive::RemoveDirectory(const DosName& name) {
    DosLookup found;
    uint16_t error = LookUp(name, &found);
    if (error) return DosErrorPathNotFound;
    if (!found.Entry.IsDirectory) return DosErrorAccessDenied;
    if (rmdir(found.Entry.HostPath.c_str()) != 0) return DosErrorOfHost(errno, DosErrorDiskWrite);
    NoteGoneEntry(found.Directory, found.Entry.DosForm);
    return 0;
}

uint16_t FolderDrive::MakeDirectory(const DosName& name) {
    DosLookup found;
    uint16_t error = LookUp(name, &found);
    if (error == 0) return DosErrorAccessDenied;  // the name is taken
    if (!found.Free) return error;
    // A directory that has no room for the new one refuses it, as DOS does.
    std::string path = found.Directory + "/" + name.Parts.back();
    if (mkdir(path.c_str(), 0777) != 0)
        return NoRoom(errno) ? DosErrorAccessDenied : DosErrorOfHost(errno, DosErrorDiskWrite);
    NoteNewEntry(found.Directory, MadeEntry(name.Parts.back(), true));
    if (KeepListings) Listings[path].clear();  // it holds nothing yet: listed without a look
    return 0;
}

// Opens an existing file; `flags` are the host open flags. The entry is opened
// itself: a symbolic link put in its place since the lookup is not followed.
uint16_t FolderDrive::OpenExisting(const DosName& name, int flags, bool writing, int* fd) {
    DosLookup found;
    uint16_t error = LookUp(name, &found, writing);
    if (error) return error;
    const HostEntry& entry = found.Entry;
    if (entry.IsDirectory || (writing && entry.ReadOnly)) return DosErrorAccessDenied;
    *fd = open(entry.HostPath.c_str(), flags | O_NOFOLLOW);
    return *fd < 0 ? DosErrorOfHost(errno, writing ? DosErrorDiskWrite : DosErrorDiskRead) : 0;
}

// DOS opens a created file for reading and writing (function 3Ch). An existing
// file is emptied through itself; a new one is made exclusively, so neither can
// write through a symbolic link (which is no DOS entry, so a name can look free).
uint16_t FolderDrive::Create(const DosName& name, int* fd) {
    DosLookup found;
    uint16_t error = LookUp(name, &found, true);
    if (error == 0) {
        if (found.Entry.IsDirectory || found.Entry.ReadOnly) return DosErrorAccessDenied;
        *fd = open(found.Entry.HostPath.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW);
    } else if (found.Free) {
        std::string path = found.Directory + "/" + name.Parts.back();
        *fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (*fd >= 0) NoteNewEntry(found.Directory, MadeEntry(name.Parts.back(), false));
    } else {
        return error;
    }
    if (*fd >= 0) return 0;
    // A directory that has no room for another entry: file not found, as DOSBox
    // gives it for a full root directory.
    return NoRoom(errno) ? DosErrorFileNotFound : DosErrorOfHost(errno, DosErrorDiskWrite);
}

uint16_t FolderDrive::Open(const DosName& name, Opening how, std::unique_ptr<OpenFile>* file) {
    int fd;
    uint16_t error = how == Opening::Creating ? Create(name, &fd)
                     : how == Opening::Writing ? OpenExisting(name, O_WRONLY, true, &fd)
                                               : OpenExisting(name, O_RDONLY, false, &fd);
    if (!error) *file = std::make_unique<OpenFile>(fd);
    return error;
}

uint16_t FolderDrive::Delete(const DosName& name) {
    DosLookup found;
    uint16_t error = LookUp(name, &found, true);
    if (error) return error;
    if (found.Entry.IsDirectory || found.Entry.ReadOnly) return DosErrorAccessDenied;
    if (unlink(found.Entry.HostPath.c_str()) != 0) return DosErrorOfHost(errno, DosErrorDiskWrite);
    NoteGoneEntry(found.Directory, found.Entry.DosForm);
    return 0;
}

// The owner and group first (which may clear the set-user and set-group bits),
// then the mode, each only where it differs. A change the system refuses (another
// user's file, for a user who is not root) is access denied: the replace then
// leaves the old file as it is.
uint16_t FolderDrive::KeepOwnership(const DosName& from, const DosName& to) {
    DosLookup source, target;
    uint16_t error = LookUp(from, &source);
    if (!error) error = LookUp(to, &target);
    if (error) return error;
    struct stat was, is;
    const char* path = target.Entry.HostPath.c_str();
    if (lstat(source.Entry.HostPath.c_str(), &was) != 0 || lstat(path, &is) != 0)
        return DosErrorOfHost(errno, DosErrorDiskRead);
    bool sameOwner = was.st_uid == is.st_uid && was.st_gid == is.st_gid;
    if (sameOwner && (was.st_mode & 07777) == (is.st_mode & 07777)) return 0;
    if ((!sameOwner && lchown(path, was.st_uid, was.st_gid) != 0) || chmod(path, was.st_mode & 07777) != 0)
        return DosErrorOfHost(errno, DosErrorDiskWrite);
    NoteChangedEntry(target.Directory, target.Entry.DosForm);
    return 0;
}

uint16_t FolderDrive::Rename(const DosName& from, const char* to) {
    DosLookup source, target;
    uint16_t error = LookUp(from, &source);
    if (error) return error;
    DosName newName;
    error = ParseDosName(to, false, &newName);
    if (error) return error;
    if (newName.Drive != from.Drive) return DosErrorNotSameDevice;
    error = LookUp(newName, &target);
    if (error == 0) return DosErrorAccessDenied;  // the new name is taken
    if (!target.Free) return error;
    std::string path = target.Directory + "/" + newName.Parts.back();
    // Never over a host entry that is no DOS entry (a symbolic link under that name).
    if (renameat2(AT_FDCWD, source.Entry.HostPath.c_str(), AT_FDCWD, path.c_str(),
                  RENAME_NOREPLACE) != 0)
        return NoRoom(errno) ? DosErrorAccessDenied : DosErrorOfHost(errno, DosErrorDiskWrite);
    NoteGoneEntry(source.Directory, source.Entry.DosForm);
    HostEntry moved = source.Entry;  // the same entry, its details with it
    moved.DosForm = newName.Parts.back();
    NoteNewEntry(target.Directory, moved);
    return 0;
}
