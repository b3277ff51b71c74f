// image_kind.h: what kind of disk image a file is, and where its FAT volume lies.
#ifndef QORVAL_IMAGE_KIND_H
#define QORVAL_IMAGE_KIND_H

#include <string>

#include "platform/host/host_refusal.h"
#include "platform/host/image_tools.h"

// Finds the FAT volume of a disk image: the volume itself when the file starts with
// a FAT boot sector (a floppy or a disk without a partition table), else the first
// FAT partition of its MBR, or partition `partition` (1 to 4 the primary ones, 5 on
// the logical ones of an extended partition) when it is not 0. A fixed VHD is a raw
// image with a 512-byte footer and reads as one. The image stays open in
// `place->Descriptor`, locked against every other program that asks for a lock,
// until ReleaseImage gives it up; a second volume of an image held already shares
// its open file and its lock. False, with the refusal in `refusal` (its text a
// phrase to follow the option it came from), for a file that is no such image
// (images that are not raw, dynamic VHD, qcow2, VDI, VMDK, VHDX, are named with the
// command that converts them), for a partition that is not there, for one another
// program holds locked or has open for writing, for a volume larger than its
// partition or the file, one whose boot sector no formatter makes, and one that is
// not clean (named with the command that repairs it).
bool LocateFatVolume(const std::string& file, int partition, ImageVolumePlace* place,
                     HostRefusal* refusal);

// Gives up a drive's share of the image held open on `descriptor`: the last one
// closes it, which gives up the lock.
void ReleaseImage(int descriptor);

// Takes "FILE@N" apart when FILE exists and FILE@N does not: the file and N.
// Otherwise the whole text is the file and the partition is 0 (the first FAT one).
void SplitPartitionSuffix(const std::string& text, std::string* file, int* partition);

#endif
