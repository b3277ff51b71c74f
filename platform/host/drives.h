// drives.h: the drive table of the stand-in DOS and what every drive's backend does.
// A mapped drive is a host folder (folder_drive.cpp) or the FAT volume of a disk
// image (image_files.cpp). files.cpp hands each call on a name to the backend of
// its drive without knowing which kind it is; an open file carries its backend's
// own object behind its handle (handles.h).
#ifndef QORVAL_DRIVES_H
#define QORVAL_DRIVES_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/handles.h"
#include "platform/host/host_refusal.h"
#include "platform/host/volume_site.h"
#include "platform/platform.h"

// How a file is opened: an existing one for reading or for writing, or created
// (emptied when it exists) for reading and writing.
enum class Opening { Reading, Writing, Creating };

// One drive's backend. The names come parsed and on this drive; each call gives
// DOS's result, DOS's refusals included: 0 or the DOS error code.
class Drive {
public:
    virtual ~Drive() = default;
    // The entries of the pattern's directory that its last component matches and
    // the mask admits (SearchAdmits), in the directory's order, "." and ".." of a
    // subdirectory included. Nothing found is no error.
    virtual uint16_t Search(const DosName& pattern, uint8_t mask,
                            std::vector<DosFoundEntry>* found) = 0;
    virtual uint16_t Attributes(const DosName& name, uint8_t* attr) = 0;
    // True when the name is an existing directory or the root.
    virtual bool IsDirectory(const DosName& name) = 0;
    virtual uint16_t SetAttributes(const DosName& name, uint8_t attr) = 0;
    virtual uint16_t MakeDirectory(const DosName& name) = 0;
    // An empty directory that is not a drive's current one (files.cpp checks that).
    virtual uint16_t RemoveDirectory(const DosName& name) = 0;
    virtual uint16_t Open(const DosName& name, Opening how, std::unique_ptr<OpenFile>* file) = 0;
    virtual uint16_t Delete(const DosName& name) = 0;
    // `to` is the new name as the program gave it: the backend parses it at its
    // own point among its checks.
    virtual uint16_t Rename(const DosName& from, const char* to) = 0;
    // Gives the file `to` the owner, group and mode of the file `from` (both on this
    // drive), as far as the drive has them.
    virtual uint16_t KeepOwnership(const DosName& from, const DosName& to) = 0;
    // Where the drive's bytes are on the host.
    virtual VolumeSite Site() = 0;
};

// What every backend's search shares: whether the mask admits an entry with the
// attributes `attr` (ordinary, read-only and archived files always; directories,
// hidden and system files only with their bits; the volume label never), and the
// entry as platform.h reports it.
bool SearchAdmits(uint8_t attr, uint8_t mask);
DosFoundEntry FoundEntry(const std::string& name, uint8_t attr, uint32_t time, uint32_t size);

// Maps a drive (0 = A) to a host folder, or to the FAT volume of a disk image
// (FILE, or FILE@N for its partition N; false, with the refusal, when it cannot be
// used). The drive's current directory is then its root.
void MapFolderDrive(int drive, const std::string& hostDirectory);
bool MapImageDrive(int drive, const std::string& image, HostRefusal* refusal);
// True when the drives mapped can be worked on together: no volume is mapped under
// two letters, and the temporary folder that image drives move file contents
// through can be used; else false, with the refusal.
bool DrivesUsable(HostRefusal* refusal);
// True when `path` (or, with a trailing @N, the file before it) names a file, not
// a directory: a disk image for a drive.
bool NamesImage(const std::string& path);
// Closes every open file and forgets every drive; the current drive is C: again.
void ForgetDrives();
// The first mapped drive, -1 when none is.
int FirstMappedDrive();
// The backend of a parsed name's drive (a name parses only on a mapped drive).
Drive& DriveOf(const DosName& name);

// The current drive with its current directory.
DosName CurrentDirectory();
// The current directory of a drive; false when the drive is not mapped.
bool CurrentDirectoryOf(int drive, DosName* directory);
// Makes a directory the current drive and its current directory.
void ChangeDirectory(const DosName& directory);

#endif
