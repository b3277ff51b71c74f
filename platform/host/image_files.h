// image_files.h: the file services of platform.h on a drive that is a FAT volume in
// a disk image. files.cpp hands a call here when its name is on such a drive; the
// names come parsed (dos_names.h), the refusals are DOS's own, and a file's contents
// live in a host file while it is open: read in whole when it is opened, written
// back when it is committed or closed (and at exit, as DOS closes what is open).
#ifndef QORVAL_IMAGE_FILES_H
#define QORVAL_IMAGE_FILES_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/handles.h"
#include "platform/host/image_tools.h"
#include "platform/platform.h"

// Maps a drive (0 = A) to a FAT volume. False when mtools cannot list its root,
// with one line in `problem`.
bool ImageMapDrive(int drive, const ImageVolumePlace& place, std::string* problem);
bool DriveIsImage(int drive);
void ImageForgetDrives();

// The entries a search pattern matches, in the directory's order.
uint16_t ImageFindAll(const DosName& pattern, uint8_t mask, std::vector<DosFoundEntry>* found);
uint16_t ImageGetAttributes(const DosName& name, uint8_t* attr);
// True when the name is an existing directory (or the root).
bool ImageIsDirectory(const DosName& name);
uint16_t ImageMakeDirectory(const DosName& name);
uint16_t ImageDelete(const DosName& name);
uint16_t ImageRename(const DosName& from, const DosName& to);

// Opening gives the open file that files.cpp puts behind a DOS handle.
enum class ImageOpening { Reading, Writing, Creating };
uint16_t ImageOpen(const DosName& name, ImageOpening how, std::unique_ptr<OpenFile>* file);

#endif
