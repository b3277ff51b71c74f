// image_volume.h: the FAT volume of one drive, worked on only through mtools:
// directory listings read once and kept until the program changes that directory,
// file contents moved in and out through host files, the free space.
#ifndef QORVAL_IMAGE_VOLUME_H
#define QORVAL_IMAGE_VOLUME_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/handles.h"
#include "platform/host/image_tools.h"

// A path on the volume: its components from the root, upper-case 8.3 names.
typedef std::vector<std::string> ImagePath;

// One directory entry as DOS sees it.
struct ImageEntry {
    std::string Name;  // the 8.3 name the entry holds, upper case: "WIN.INI", "."
    uint8_t Attr = 0;  // DOS attribute bits
    uint32_t Size = 0;
    uint32_t Time = 0;  // packed DOS date (high word) and time (low word)
};

struct ImageVolume {
    ImageVolume() = default;
    ImageVolume(const ImageVolume&) = delete;
    ImageVolume& operator=(const ImageVolume&) = delete;
    ~ImageVolume();  // gives up its share of the image (the last one closes it and its lock)

    ImageVolumePlace Place;
    // Listings in directory order, by the directory's path ("" the root, "FONTS\SUB").
    std::map<std::string, std::vector<ImageEntry>> Listings;
    // Free space: exactly FreeBytes when FreeExact (as the last listing counted it),
    // else at least FreeBytes (each change since took at most what it could take);
    // -1 when not known at all.
    int64_t FreeBytes = -1;
    bool FreeExact = false;
};

// The entries of a directory, "." and ".." included, in the directory's order, in
// `*listing`: 0, 3 when the path names no directory, 100 (disk read error) when
// mtools cannot read it.
uint16_t ImageListing(ImageVolume& volume, const ImagePath& directory,
                      const std::vector<ImageEntry>** listing);

// Finds the entry a path names (never "." or ".."): 0, 2 when its directory holds
// no such entry, 3 when the directory does not exist, 100 when it cannot be read.
uint16_t FindImageEntry(ImageVolume& volume, const ImagePath& path, ImageEntry* entry);

// The bytes free on the volume, as mtools counts them now.
int64_t ImageFreeBytes(ImageVolume& volume);
// Bytes that are free at the least: what the last count less what the program's
// changes since can have taken (no mtools command when that is known).
int64_t ImageFreeAtLeast(ImageVolume& volume);

// The clusters a file of `bytes` takes on the volume.
uint64_t ImageClusters(const ImageVolume& volume, uint64_t bytes);

// Moves a file's contents out to a host file: true when mtools copied all `size`
// bytes the listing gave for it, without a word on standard error (a copy cut short
// by a full host disk is no copy).
bool FetchImageFile(ImageVolume& volume, const ImagePath& path, uint32_t size,
                    const std::string& hostFile);
// Moves a host file's contents in, making or replacing the entry with normal
// attributes: 0; 2 when the directory has no free entry (a full root directory), 5
// when it has no room to grow by (a store that fails for want of room leaves no
// entry behind: mtools removes it); 101 (disk write error) when mtools failed
// otherwise or the image could not be written out.
uint16_t StoreImageFile(ImageVolume& volume, const std::string& hostFile, const ImagePath& path);

// Changes to entries: 0, or 101 (disk write error) when mtools failed or the image
// could not be written out; making a directory, or a rename, that finds no room for
// the entry is refused with 5, as DOS refuses it. Every change (and every store) is
// written out to the image's disk before the call returns, so that a power cut
// finds the changes on the disk in the order they were made.
uint16_t MakeImageDirectory(ImageVolume& volume, const ImagePath& path);
uint16_t DeleteImageFile(ImageVolume& volume, const ImagePath& path);
uint16_t RemoveImageDirectory(ImageVolume& volume, const ImagePath& path);
uint16_t RenameImageEntry(ImageVolume& volume, const ImagePath& from, const ImagePath& to);
// Sets the read-only, hidden, system and archive bits of an entry to those of `attr`.
uint16_t SetImageAttributes(ImageVolume& volume, const ImagePath& path, uint8_t attr);

#endif
