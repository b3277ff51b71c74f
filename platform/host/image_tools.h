// image_tools.h: runs one of Debian's mtools commands on a FAT volume inside a disk
// image and hands back what it printed.
#ifndef QORVAL_IMAGE_TOOLS_H
#define QORVAL_IMAGE_TOOLS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/volume_site.h"

// Where a FAT volume lies: the image, open (and held locked) for the whole run, the
// byte offset of its boot sector, and the size of its clusters (from the boot
// sector), in which it gives out space; and the bytes it spans on the host. `File`
// is the name the user gave, for messages only: every command reaches the image
// through `Descriptor`.
struct ImageVolumePlace {
    std::string File;
    int Descriptor = -1;
    uint64_t Offset = 0;
    uint32_t ClusterBytes = 512;
    VolumeSite Site;
};

// What an mtools command left: its exit status (0 = done), standard output (its
// DOS names as the volume's own bytes) and standard error (without the warning
// every command gives on a block device whose geometry the system does not tell).
struct MtoolsOutcome {
    int Status = -1;
    std::string Output;
    std::string Errors;
};

// The mtools drive argument of a DOS path on the volume: "::/WINDOWS/WIN.INI" from
// the parts {"WINDOWS", "WIN.INI"}; "::/" for the root.
std::string MtoolsPath(const std::vector<std::string>& parts);

// The name mtools knows the image by (its descriptor 3), as its messages give it.
extern const char MtoolsImageName[];

// Runs `command` (mdir, mattrib, mcopy, ...) on the volume at `place`, with
// `arguments` after the image option. The image is handed down as the program's
// own descriptor (its name in the command is /proc/self/fd/3, which mtools takes
// as it stands), so no user text reaches mtools' name expansion or a shell, and
// the file checked is the file written. mtools' settings come from its
// environment alone, which wins over its configuration files: no lock of its own
// (the program holds the image), no check of an unusual boot sector, 8.3 names
// only, names in code page 862 read and written as UTF-8, and fixed formats for
// dates and times. A DOS name in `arguments` is given as its bytes on the volume.
MtoolsOutcome RunMtools(const char* command, const ImageVolumePlace& place,
                        const std::vector<std::string>& arguments);

#endif
