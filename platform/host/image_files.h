// image_files.h: drives that are the FAT volume of a disk image. The refusals are
// DOS's own; a file's contents live in a host file while it is open: fetched at
// its first read (or when it is opened for writing) and stored back when it is
// committed or closed (and at exit, as DOS closes what is open).
#ifndef QORVAL_IMAGE_FILES_H
#define QORVAL_IMAGE_FILES_H

#include <memory>
#include <string>

#include "platform/host/drives.h"
#include "platform/host/host_refusal.h"
#include "platform/host/image_tools.h"

// A drive on the FAT volume at `place`; null, with the refusal, when mtools cannot
// list its root.
std::unique_ptr<Drive> NewImageDrive(const ImageVolumePlace& place, HostRefusal* refusal);

// True when the temporary folder ($TMPDIR, or /tmp) that the image drives move file
// contents through can take a folder of copies; else false, with the refusal.
bool TemporaryFolderUsable(HostRefusal* refusal);

#endif
