// image_files.cpp: DOS's file services on FAT image drives, with DOS's refusals,
// its directory search and its full disk, on top of image_volume.
#include "platform/host/image_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <list>

#include "platform/host/host_refusal.h"
#include "platform/host/image_volume.h"

// An image file open behind a DOS handle: its contents in a host file.
class ImageFile : public OpenFile {
public:
    ImageFile(int descriptor, std::shared_ptr<ImageVolume> volume, const ImagePath& path,
              uint32_t size, const std::string& hostFile, bool writable);

    std::shared_ptr<ImageVolume> Volume;  // the file's volume, kept while it is open
    ImagePath Path;
    uint32_t ListedSize;       // the size the listing gave when the file was opened
    std::string HostFile;      // the host copy (a reader's: made and removed at its first read)
    bool Fetched = false;      // the contents are in the host copy
    bool Writable = false;
    bool Changed = false;      // written since it was last stored
    bool Broken = false;       // the host copy lost bytes: it is never stored
    uint64_t WrittenEnd = 0;   // where the host copy ends by what was written to it
    uint8_t KeptAttr = 0;      // hidden and system bits the entry keeps when stored
    uint32_t OwnClusters = 0;  // clusters the file held on the volume when last stored

protected:
    uint16_t BeforeRead() override;
    uint16_t CommitContents() override { return Store(); }
    uint16_t BeforeClose() override;
    uint16_t WriteRoom(uint16_t count) override;

private:
    uint16_t Store();
    bool HostCopyWhole();
    uint16_t VolumeRoom(uint16_t count, uint64_t at);
    int64_t ClustersPending() const;

    std::list<ImageFile*>::iterator Listed;  // the file's place in OpenImageFiles
};

// The image files that are open, on every drive, in the order they were opened.
static std::list<ImageFile*> OpenImageFiles;

// The host folder of the copies, named by the run's process and held locked (an
// flock on the folder) for as long as it exists, so that the next run knows the
// folder of a run that was killed.
static std::string TemporaryDirectory;
static int TemporaryHold = -1;
static const char TemporaryPrefix[] = "qorval-image-";

// At exit DOS closes the files that are still open, and so their contents reach
// the disk as far as they were written; the host copies go with the folder.
static void StoreEveryOpenFile() {
    while (!OpenImageFiles.empty()) OpenImageFiles.back()->Close();
}

// Where the copies' folders are made: $TMPDIR, or /tmp.
static std::string TemporaryBase() {
    const char* base = getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// The refusal of a temporary folder that cannot be used, for the reason `error`.
static HostRefusal TemporaryFolderRefusal(int error) {
    const char* base = getenv("TMPDIR");
    return {ExitTemporaryFolder, "cannot use the temporary folder " + TemporaryBase() +
                                     (base && *base ? " ($TMPDIR)" : "") + ": " + std::strerror(error)};
}

// Makes a new copies' folder, held locked; false (errno set) when it cannot.
static bool MakeTemporaries() {
    std::string pattern = TemporaryBase() + "/" + TemporaryPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    TemporaryDirectory = pattern;
    TemporaryHold = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (TemporaryHold >= 0) flock(TemporaryHold, LOCK_EX | LOCK_NB);
    return true;
}

// The host folder of the open files' copies: made when a copy is wanted, removed
// with its last copy. At exit what is still open is written back first.
static const std::string& Temporaries() {
    static bool registered;
    if (!registered) atexit(StoreEveryOpenFile);
    registered = true;
    if (TemporaryDirectory.empty() && !MakeTemporaries()) RefuseAtEnd(TemporaryFolderRefusal(errno));
    return TemporaryDirectory;
}

// A new host file name for an open file's copy; empty when there is no folder for it.
static std::string NewHostFile() {
    static unsigned serial;
    if (Temporaries().empty()) return std::string();
    return Temporaries() + "/" + std::to_string(++serial);
}

// Removes a host copy, and the folder with the last one, so that a run that ends
// at once (a Ctrl-Break at a prompt ends it without exit handlers) leaves nothing.
static void DropHostFile(const std::string& hostFile) {
    if (!hostFile.empty()) unlink(hostFile.c_str());
    if (!TemporaryDirectory.empty() && rmdir(TemporaryDirectory.c_str()) == 0) {
        TemporaryDirectory.clear();
        if (TemporaryHold >= 0) close(TemporaryHold);
        TemporaryHold = -1;
    }
}

bool TemporaryFolderUsable(HostRefusal* refusal) {
    if (!TemporaryDirectory.empty()) return true;
    if (!MakeTemporaries()) {
        *refusal = TemporaryFolderRefusal(errno);
        return false;
    }
    DropHostFile("");
    return true;
}

// Whether a host copy that came out short, or shorter than what was written to it,
// did so for want of room in the temporary folder: then the refusal names that
// folder, not the image.
static void RefuseWhenTemporariesFull(int descriptor, uint64_t size) {
    int error = posix_fallocate(descriptor, 0, (off_t)size);
    if (error == ENOSPC || error == EDQUOT) RefuseAtEnd(TemporaryFolderRefusal(error));
}

// True when the copies' folder `name` (open on `folder`) is one a run of this
// user left when it was killed: its process is gone and no one holds its lock.
static bool IsLeftBehind(const char* name, int folder) {
    char* end;
    long pid = strtol(name + sizeof TemporaryPrefix - 1, &end, 10);
    if (pid <= 0 || *end != '-' || pid == getpid()) return false;
    if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) return false;  // running, or another user's
    struct stat st;
    return fstat(folder, &st) == 0 && st.st_uid == geteuid() &&
           flock(folder, LOCK_EX | LOCK_NB) == 0;
}

// Removes the copies' folders that runs ended by a kill or a power cut left behind.
static void RemoveLeftTemporaries() {
    DIR* base = opendir(TemporaryBase().c_str());
    if (!base) return;
    while (struct dirent* d = readdir(base)) {
        if (std::strncmp(d->d_name, TemporaryPrefix, sizeof TemporaryPrefix - 1) != 0) continue;
        int folder = openat(dirfd(base), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        if (IsLeftBehind(d->d_name, folder)) {
            if (DIR* copies = fdopendir(dup(folder))) {  // numbered plain files only
                while (struct dirent* c = readdir(copies))
                    if (c->d_name[0] != '.') unlinkat(folder, c->d_name, 0);
                closedir(copies);
            }
            unlinkat(dirfd(base), d->d_name, AT_REMOVEDIR);
        }
        close(folder);
    }
    closedir(base);
}

// Gives up an open that failed half-way with `error`.
static uint16_t Abandon(int fd, const std::string& hostFile, uint16_t error) {
    if (fd >= 0) close(fd);
    DropHostFile(hostFile);
    return error;
}

// True for the errors of a name that is not there: its entry or its directory.
static bool SaysAbsent(uint16_t error) {
    return error == DosErrorFileNotFound || error == DosErrorPathNotFound;
}

static uint64_t HostSize(int descriptor) {
    struct stat st;
    return fstat(descriptor, &st) == 0 ? (uint64_t)st.st_size : 0;
}

// Opens a host copy of the file behind the descriptor in place of what it was.
static bool ReplaceDescriptor(int descriptor, const std::string& hostFile, int flags) {
    int fd = open(hostFile.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = dup3(fd, descriptor, O_CLOEXEC) >= 0;  // no mtools command inherits it
    close(fd);
    return ok;
}

// A descriptor, for reading only, of an empty file that has no name; -1 on failure.
static int EmptyReadOnlyFile() {
    int anonymous = memfd_create("qorval-image", MFD_CLOEXEC);
    if (anonymous < 0) return -1;
    std::string self = "/proc/self/fd/" + std::to_string(anonymous);
    int fd = open(self.c_str(), O_RDONLY | O_CLOEXEC);
    close(anonymous);
    return fd;
}

ImageFile::ImageFile(int descriptor, std::shared_ptr<ImageVolume> volume, const ImagePath& path,
                     uint32_t size, const std::string& hostFile, bool writable)
    : OpenFile(descriptor), Volume(std::move(volume)), Path(path), ListedSize(size),
      HostFile(hostFile), Fetched(writable), Writable(writable),
      Listed(OpenImageFiles.insert(OpenImageFiles.end(), this)) {}

// Copies a file's contents out to a host file, whole: false for a copy that is not
// all the listing gave (a disk read error, or the temporary folder's refusal when
// it ran out of room).
static bool FetchWhole(ImageVolume& volume, const ImagePath& path, uint32_t size,
                       const std::string& hostFile) {
    if (FetchImageFile(volume, path, size, hostFile)) return true;
    int fd = open(hostFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        RefuseWhenTemporariesFull(fd, size);
        close(fd);
    }
    return false;
}

// A file opened for reading is fetched at its first read, so that opening a file
// only to see that it exists costs nothing.
uint16_t ImageFile::BeforeRead() {
    if (Fetched) return 0;
    Fetched = true;
    std::string hostFile = NewHostFile();
    bool fetched = !hostFile.empty() && FetchWhole(*Volume, Path, ListedSize, hostFile) &&
                   ReplaceDescriptor(Descriptor, hostFile, O_RDONLY);
    DropHostFile(hostFile);  // the descriptor holds the copy from now on
    return fetched ? 0 : DosErrorDiskRead;
}

// The clusters the other open files of the volume will take when they are stored,
// beyond those they hold already.
int64_t ImageFile::ClustersPending() const {
    int64_t pending = 0;
    for (const ImageFile* other : OpenImageFiles) {
        if (other == this || other->Volume != Volume || !other->Writable) continue;
        int64_t held = other->OwnClusters;
        int64_t more = (int64_t)ImageClusters(*Volume, HostSize(other->Descriptor)) - held;
        if (more > 0) pending += more;
    }
    return pending;
}

uint16_t ImageFile::WriteRoom(uint16_t count) {
    if (!Writable) return count;
    Changed = true;
    off_t at = lseek(Descriptor, 0, SEEK_CUR);
    if (at < 0) return 0;
    if (!HostCopyWhole()) return 0;
    uint16_t room = VolumeRoom(count, (uint64_t)at);
    // A write of no bytes cuts the file where it is.
    WrittenEnd = count == 0 ? (uint64_t)at : std::max(WrittenEnd, (uint64_t)at + room);
    return room;
}

// True while the host copy holds every byte written to it; once it does not (the
// temporary folder ran out of room), the copy is never stored.
bool ImageFile::HostCopyWhole() {
    if (!Broken && HostSize(Descriptor) < WrittenEnd) {
        Broken = true;
        RefuseWhenTemporariesFull(Descriptor, WrittenEnd);
    }
    return !Broken;
}

// How many of `count` bytes written at `at` the volume can hold.
uint16_t ImageFile::VolumeRoom(uint16_t count, uint64_t at) {
    ImageVolume& volume = *Volume;
    // The clusters the file needs for this write beyond those it holds already.
    int64_t needed = (int64_t)ImageClusters(volume, (uint64_t)at + count) - OwnClusters;
    int64_t pending = ClustersPending();
    if (needed <= 0 || ImageFreeAtLeast(volume) / volume.Place.ClusterBytes - pending >= needed)
        return count;
    // Near full: what fits, by the clusters mtools counts free now.
    int64_t clusters = ImageFreeBytes(volume) / volume.Place.ClusterBytes - pending;
    if (clusters < 0) clusters = 0;
    uint64_t limit = (uint64_t)(clusters + OwnClusters) * volume.Place.ClusterBytes;
    if ((uint64_t)at >= limit) return 0;
    uint64_t room = limit - (uint64_t)at;
    return room < count ? (uint16_t)room : count;
}

// Writes the host copy back to the volume when it changed, and only when it is whole.
uint16_t ImageFile::Store() {
    if (!Changed) return 0;
    if (!HostCopyWhole()) return DosErrorDiskWrite;
    Changed = false;
    if (StoreImageFile(*Volume, HostFile, Path)) return DosErrorDiskWrite;
    OwnClusters = (uint32_t)ImageClusters(*Volume, HostSize(Descriptor));
    return KeptAttr ? SetImageAttributes(*Volume, Path, KeptAttr | DosAttrArchive) : 0;
}

uint16_t ImageFile::BeforeClose() {
    uint16_t error = Store();
    OpenImageFiles.erase(Listed);
    DropHostFile(HostFile);
    return error;
}

class ImageDrive : public Drive {
public:
    explicit ImageDrive(std::shared_ptr<ImageVolume> volume) : Volume(std::move(volume)) {}

    uint16_t Search(const DosName& pattern, uint8_t mask, std::vector<DosFoundEntry>* found) override;
    uint16_t Attributes(const DosName& name, uint8_t* attr) override;
    bool IsDirectory(const DosName& name) override;
    uint16_t SetAttributes(const DosName& name, uint8_t attr) override;
    uint16_t MakeDirectory(const DosName& name) override;
    uint16_t RemoveDirectory(const DosName& name) override;
    uint16_t Open(const DosName& name, Opening how, std::unique_ptr<OpenFile>* file) override;
    uint16_t Delete(const DosName& name) override;
    uint16_t Rename(const DosName& from, const char* to) override;
    // The volume's own attributes are all it keeps of a file; the replace keeps them.
    uint16_t KeepOwnership(const DosName&, const DosName&) override { return 0; }
    VolumeSite Site() override { return Volume->Place.Site; }

private:
    uint16_t Find(const DosName& name, ImageEntry* entry) {
        return FindImageEntry(*Volume, name.Parts, entry);
    }

    std::shared_ptr<ImageVolume> Volume;
};

std::unique_ptr<Drive> NewImageDrive(const ImageVolumePlace& place, HostRefusal* refusal) {
    static bool swept;
    if (!swept) RemoveLeftTemporaries();
    swept = true;
    auto volume = std::make_shared<ImageVolume>();
    volume->Place = place;
    const std::vector<ImageEntry>* root;
    if (ImageListing(*volume, {}, &root)) {
        // What mtools says, for the one line: its first line, or why it did not run.
        MtoolsOutcome tried = RunMtools("mdir", place, {"-f", "::/"});
        std::string said = tried.Errors.substr(0, tried.Errors.find('\n'));
        // mtools names the image as it was given it: by the program's descriptor.
        for (size_t at; (at = said.find(MtoolsImageName)) != std::string::npos;)
            said.replace(at, std::strlen(MtoolsImageName), place.File);
        bool missing = tried.Status < 0;
        if (missing) said += " (Debian's mtools: apt-get install mtools)";
        *refusal = {missing ? ExitToolMissing : ExitDataUnusable,
                    "mtools cannot read its FAT volume" + (said.empty() ? std::string() : ": " + said)};
        return nullptr;
    }
    return std::make_unique<ImageDrive>(std::move(volume));
}

uint16_t ImageDrive::Search(const DosName& pattern, uint8_t mask,
                            std::vector<DosFoundEntry>* found) {
    ImagePath directory(pattern.Parts.begin(), pattern.Parts.end() - 1);
    const std::vector<ImageEntry>* listing;
    if (uint16_t error = ImageListing(*Volume, directory, &listing)) return error;
    for (const ImageEntry& e : *listing)
        if (SearchAdmits(e.Attr, mask) && MatchesPattern(e.Name, pattern.Parts.back()))
            found->push_back(FoundEntry(e.Name, e.Attr, e.Time, e.Size));
    return 0;
}

uint16_t ImageDrive::Attributes(const DosName& name, uint8_t* attr) {
    ImageEntry entry;
    uint16_t error = Find(name, &entry);
    if (!error) *attr = entry.Attr;
    return error;
}

bool ImageDrive::IsDirectory(const DosName& name) {
    const std::vector<ImageEntry>* listing;
    return ImageListing(*Volume, name.Parts, &listing) == 0;
}

uint16_t ImageDrive::SetAttributes(const DosName& name, uint8_t attr) {
    ImageEntry entry;
    uint16_t error = Find(name, &entry);
    if (error) return error;
    if (entry.Attr & DosAttrDirectory) return DosErrorAccessDenied;
    return SetImageAttributes(*Volume, name.Parts, attr);
}

uint16_t ImageDrive::RemoveDirectory(const DosName& name) {
    ImageEntry entry;
    uint16_t error = Find(name, &entry);
    if (error) return SaysAbsent(error) ? DosErrorPathNotFound : error;
    if (!(entry.Attr & DosAttrDirectory)) return DosErrorAccessDenied;
    const std::vector<ImageEntry>* listing;
    if ((error = ImageListing(*Volume, name.Parts, &listing))) return error;
    for (const ImageEntry& e : *listing)
        if (e.Name != "." && e.Name != "..") return DosErrorAccessDenied;  // not empty
    return RemoveImageDirectory(*Volume, name.Parts);
}

uint16_t ImageDrive::MakeDirectory(const DosName& name) {
    ImageEntry entry;
    uint16_t error = Find(name, &entry);
    if (error == 0) return DosErrorAccessDenied;  // the name is taken
    if (error != DosErrorFileNotFound) return error;
    return MakeImageDirectory(*Volume, name.Parts);
}

// 0, or DOS's refusal to write or delete an existing entry.
static uint16_t WriteRefusal(const ImageEntry& entry) {
    return entry.Attr & (DosAttrReadOnly | DosAttrDirectory) ? DosErrorAccessDenied : 0;
}

uint16_t ImageDrive::Delete(const DosName& name) {
    ImageEntry entry;
    uint16_t error = Find(name, &entry);
    if (!error) error = WriteRefusal(entry);
    if (error) return error;
    return DeleteImageFile(*Volume, name.Parts);
}

uint16_t ImageDrive::Rename(const DosName& from, const char* to) {
    DosName target;
    uint16_t error = ParseDosName(to, false, &target);
    if (error) return error;
    ImageEntry entry, existing;
    error = Find(from, &entry);
    if (error) return error;
    if (target.Drive != from.Drive) return DosErrorNotSameDevice;
    error = Find(target, &existing);
    if (error == 0) return DosErrorAccessDenied;
    if (error != DosErrorFileNotFound) return SaysAbsent(error) ? DosErrorPathNotFound : error;
    return RenameImageEntry(*Volume, from.Parts, target.Parts);
}

uint16_t ImageDrive::Open(const DosName& name, Opening how, std::unique_ptr<OpenFile>* opened) {
    ImageEntry entry;
    uint16_t error = Find(name, &entry);
    if (how == Opening::Creating) {
        if (error == DosErrorFileNotFound) error = 0, entry = ImageEntry();
        else if (error) return SaysAbsent(error) ? DosErrorPathNotFound : error;
        else if (uint16_t refused = WriteRefusal(entry)) return refused;
    } else if (error) {
        return error;
    } else if (entry.Attr & DosAttrDirectory) {
        return DosErrorAccessDenied;
    } else if (how == Opening::Writing) {
        if (uint16_t refused = WriteRefusal(entry)) return refused;
    }
    bool writable = how != Opening::Reading;
    std::string hostFile;
    int fd;
    if (!writable) {
        // Nothing is fetched until the first read: till then the handle is an empty
        // file of no name (a file, not a device), opened for reading only.
        fd = EmptyReadOnlyFile();
        if (fd < 0) return DosErrorAccessDenied;
    } else {
        // A copy that cannot be made in the temporary folder: the folder's refusal.
        hostFile = NewHostFile();
        if (hostFile.empty()) return DosErrorAccessDenied;
        fd = open(hostFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            RefuseAtEnd(TemporaryFolderRefusal(errno));
            return Abandon(-1, hostFile, DosErrorAccessDenied);
        }
    }
    if (how == Opening::Creating) {
        // DOS makes the entry at once, empty and with normal attributes (the old
        // contents, if any, are given up: their clusters are free again). A
        // directory without a free entry is file not found, as DOSBox gives it for a
        // full root directory; one that cannot grow is access denied.
        if (uint16_t failed = StoreImageFile(*Volume, hostFile, name.Parts))
            return Abandon(fd, hostFile, failed);
    } else if (how == Opening::Writing) {
        bool fetched = FetchWhole(*Volume, name.Parts, entry.Size, hostFile) &&
                       ReplaceDescriptor(fd, hostFile, O_RDWR);
        if (!fetched) return Abandon(fd, hostFile, DosErrorDiskRead);
    }
    auto file = std::make_unique<ImageFile>(fd, Volume, name.Parts, entry.Size, hostFile, writable);
    if (how == Opening::Writing) {
        file->KeptAttr = entry.Attr & (DosAttrHidden | DosAttrSystem);
        file->OwnClusters = (uint32_t)ImageClusters(*Volume, entry.Size);
    }
    *opened = std::move(file);
    return 0;
}
