// volume_site.h: where a drive's bytes are on the host, so that one volume mapped
// under two drive letters is told before anything is written: a folder by its own
// device and inode, the FAT volume of an image by the span of bytes it takes on what
// holds them (the image file; for a loop device its backing file; for a partition
// of a disk the whole disk).
#ifndef QORVAL_VOLUME_SITE_H
#define QORVAL_VOLUME_SITE_H

#include <stdint.h>
#include <sys/stat.h>

#include <string>

struct VolumeSite {
    std::string Folder;   // a folder drive's root: "DEV:INO"; empty for an image's volume
    // What holds the bytes: "file DEV:INO" (an image file, a loop device's backing
    // file) or "disk MAJ:MIN" (a disk that is no loop device); empty when unknown
    // (a folder on a file system of no block device).
    std::string Storage;
    uint64_t First = 0;   // the span of bytes on it
    uint64_t Length = 0;
};

// The site of the bytes from `offset` on, `length` of them, of the file or block
// device open on `fd`.
VolumeSite SiteOfImage(int fd, uint64_t offset, uint64_t length);
// The site of a folder: its root's device and inode, and the volume its file system
// is on when that is a block device.
VolumeSite SiteOfFolder(const std::string& folder);

// True when two stats are of one file: one inode, or for block devices one device
// (which two device nodes can name).
bool SameHostFile(const struct stat& a, const struct stat& b);

// True when two drives are one: one folder, or volumes whose spans meet on the same
// storage (a folder's file system counts against an image's volume only).
bool SameVolume(const VolumeSite& a, const VolumeSite& b);

// The text of a small file the kernel describes something in (/sys, /proc): its
// first 4 KB, empty when it cannot be read.
std::string KernelFileText(const std::string& path);

#endif
