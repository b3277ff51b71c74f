// drives.cpp: the drive table, the one place that knows which backend a drive
// has: a host folder or the FAT volume of a disk image.
#include "platform/host/drives.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/host/folder_drive.h"
#include "platform/host/image_files.h"
#include "platform/host/image_kind.h"

const int DriveCount = 26;

// Each drive's backend (null when it is not mapped) and current directory, and
// the current drive.
static std::unique_ptr<Drive> Drives[DriveCount];
static std::vector<std::string> Current[DriveCount];
static std::string Mapped[DriveCount];  // the folder or image as it was given, for messages
static int TheCurrentDrive = 2;

bool SearchAdmits(uint8_t attr, uint8_t mask) {
    const uint8_t onlyAsked = DosAttrHidden | DosAttrSystem | DosAttrDirectory;
    return !(attr & onlyAsked & ~mask) && !(attr & DosAttrVolume);
}

DosFoundEntry FoundEntry(const std::string& name, uint8_t attr, uint32_t time, uint32_t size) {
    DosFoundEntry entry;
    entry.Attr = attr;
    entry.Time = time;
    entry.Size = size;
    std::snprintf(entry.Name, sizeof entry.Name, "%s", name.c_str());
    return entry;
}

static void Map(int drive, std::unique_ptr<Drive> backend, const std::string& mapped = "") {
    Drives[drive] = std::move(backend);
    Current[drive].clear();
    Mapped[drive] = mapped;
}

void MapFolderDrive(int drive, const std::string& hostDirectory) {
    Map(drive, NewFolderDrive(hostDirectory), hostDirectory);
}

bool MapImageDrive(int drive, const std::string& image, HostRefusal* refusal) {
    std::string file;
    int partition;
    SplitPartitionSuffix(image, &file, &partition);
    Map(drive, nullptr);  // gives up the hold a drive mapped before has on its image
    ImageVolumePlace place;
    if (!LocateFatVolume(file, partition, &place, refusal)) return false;
    std::unique_ptr<Drive> volume = NewImageDrive(place, refusal);
    if (!volume) return false;
    Map(drive, std::move(volume), image);
    return true;
}

bool DrivesUsable(HostRefusal* refusal) {
    VolumeSite sites[DriveCount];
    bool images = false;
    for (int d = 0; d < DriveCount; d++) {
        if (!Drives[d]) continue;
        sites[d] = Drives[d]->Site();
        images |= sites[d].Folder.empty();
        for (int e = 0; e < d; e++) {
            if (!Drives[e] || !SameVolume(sites[e], sites[d])) continue;
            *refusal = {ExitUsage, std::string("--drive ") + (char)('A' + e) + "=" + Mapped[e] +
                                       " and --drive " + (char)('A' + d) + "=" + Mapped[d] +
                                       " are one volume: map it under one drive letter"};
            return false;
        }
    }
    return !images || TemporaryFolderUsable(refusal);
}

bool NamesImage(const std::string& path) {
    std::string file;
    int partition;
    SplitPartitionSuffix(path, &file, &partition);
    struct stat st;
    return stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void ForgetDrives() {
    CloseEveryHandle();
    for (int d = 0; d < DriveCount; d++) Map(d, nullptr);
    ForgetFolderListings();
    TheCurrentDrive = 2;
}

int FirstMappedDrive() {
    for (int d = 0; d < DriveCount; d++)
        if (Drives[d]) return d;
    return -1;
}

Drive& DriveOf(const DosName& name) { return *Drives[name.Drive]; }

DosName CurrentDirectory() {
    DosName name;
    name.Drive = TheCurrentDrive;
    name.Parts = Current[TheCurrentDrive];
    return name;
}

bool CurrentDirectoryOf(int drive, DosName* directory) {
    if (!Drives[drive]) return false;
    directory->Drive = drive;
    directory->Parts = Current[drive];
    return true;
}

void ChangeDirectory(const DosName& directory) {
    TheCurrentDrive = directory.Drive;
    Current[directory.Drive] = directory.Parts;
}
