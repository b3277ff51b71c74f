// image_tools.h: runs one of Debian's mtools commands on a FAT volume inside a disk
// image and hands back what it printed.
#ifndef QORVAL_IMAGE_TOOLS_H
#define QORVAL_IMAGE_TOOLS_H

#include <stdint.h>

#include <string>
#include <vector>

// Where a FAT volume lies: the image file and the byte offset of its boot sector,
// and the size of its clusters (from the boot sector), in which it gives out space.
struct ImageVolumePlace {
    std::string File;
    uint64_t Offset = 0;
    uint32_t ClusterBytes = 512;
};

// What an mtools command left: its exit status (0 = done), standard output and
// standard error.
struct MtoolsOutcome {
    int Status = -1;
    std::string Output;
    std::string Errors;
};

// The mtools drive argument of a DOS path on the volume: "::/WINDOWS/WIN.INI" from
// the parts {"WINDOWS", "WIN.INI"}; "::/" for the root.
std::string MtoolsPath(const std::vector<std::string>& parts);

// Runs `command` (mdir, mattrib, mcopy, ...) with `-i FILE@@OFFSET` put before
// `arguments`. mtools reads no configuration file, checks no FAT consistency at
// start (the volume is the user's, and DOS reads it as it is), makes no long names
// and prints in the C locale, so its output is the same on every machine.
MtoolsOutcome RunMtools(const char* command, const ImageVolumePlace& place,
                        const std::vector<std::string>& arguments);

#endif
