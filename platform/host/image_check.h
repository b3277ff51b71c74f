// image_check.h: whether the FAT volume of a disk image is consistent, checked
// before the program changes anything on it (mtools writes into whatever it
// finds: a cluster that a cut-short run left in use but marked free is given
// out again, to a file that then shares it).
#ifndef QORVAL_IMAGE_CHECK_H
#define QORVAL_IMAGE_CHECK_H

#include <stdint.h>

#include <string>

// What in a FAT boot sector's figures no formatter makes: a sector size other than
// 512 to 4096 bytes, clusters of other than 1 to 128 sectors, no FAT or more than
// two, a volume too small for its FATs, more clusters than its kind of FAT holds, a
// FAT too small for its clusters, a FAT32 root directory outside the volume. Empty
// when the figures are sound.
std::string FatBootSectorFault(const uint8_t boot[512]);

// What is wrong with the FAT volume whose boot sector is at byte `offset` of the
// file open on `fd`, as fsck.fat -n would find it: FAT copies that differ, a
// directory entry whose cluster chain leaves the volume, runs into a free or bad
// cluster, is shared with another entry or does not fit the file's size, a
// directory without its "." and ".." entries, two entries of one name in a
// directory, a name no FAT volume holds, clusters in use that no entry holds, a
// wrong FAT32 free count, the dirty bit. Empty when the volume is clean. The FAT is
// read in pieces: whatever the volume claims, the check holds at most 64 MB.
std::string FatVolumeFault(int fd, uint64_t offset);

#endif
