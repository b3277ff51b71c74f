// image_kind.cpp: recognises raw disk images (a FAT volume, an MBR hard disk, a
// fixed VHD) by their first and last sectors, names the formats that are not raw,
// and holds the image for the run.
#include "platform/host/image_kind.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/image_check.h"
#include "platform/host/image_users.h"
#include "platform/host/volume_site.h"

const uint64_t Sector = 512;

static uint16_t Little16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t Little32(const uint8_t* p) {
    return (uint32_t)Little16(p) | (uint32_t)Little16(p + 2) << 16;
}
static uint32_t Big32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// One sector of the file at `offset`; false when the file ends before it.
static bool ReadSector(int fd, uint64_t offset, uint8_t sector[Sector]) {
    return pread(fd, sector, Sector, (off_t)offset) == (ssize_t)Sector;
}

static bool IsPowerOfTwo(uint32_t n) { return n && !(n & (n - 1)); }

// True when a sector is a FAT boot sector: its BIOS parameter block holds values a
// FAT volume can have (FAT12, FAT16 or FAT32).
static bool IsFatBootSector(const uint8_t* s) {
    if (s[0] != 0xEB && s[0] != 0xE9) return false;     // 0: jump to the boot code
    uint16_t bytesPerSector = Little16(s + 11);          // 11: bytes per sector
    uint8_t perCluster = s[13];                          // 13: sectors per cluster
    uint16_t reserved = Little16(s + 14);                // 14: reserved sectors
    uint8_t fats = s[16];                                // 16: number of FATs
    uint8_t media = s[21];                               // 21: media descriptor
    uint32_t total = Little16(s + 19) ? Little16(s + 19) : Little32(s + 32);  // 19, 32
    return bytesPerSector >= 512 && bytesPerSector <= 4096 && IsPowerOfTwo(bytesPerSector) &&
           IsPowerOfTwo(perCluster) && reserved >= 1 && (fats == 1 || fats == 2) &&
           (media == 0xF0 || media >= 0xF8) && total > 0;
}

// The bytes of one cluster: bytes per sector (11) times sectors per cluster (13).
static uint32_t ClusterBytes(const uint8_t* boot) {
    return (uint32_t)Little16(boot + 11) * boot[13];
}

// Partition types DOS gives a drive letter to.
static bool IsFatType(uint8_t type) {
    return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
           type == 0x0E;
}
static bool IsExtendedType(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// One partition of an MBR disk: its number (1 to 4 primary, 5 on logical), type,
// first byte and length in bytes.
struct Partition {
    int Number;
    uint8_t Type;
    uint64_t Start;
    uint64_t Length;
};

// The partitions of an MBR: the four primary entries (from byte 446, 16 bytes each:
// 4 type, 8 first sector, 12 sectors), then the logical ones along the chain of
// extended boot records, each holding its partition and the link to the next.
static std::vector<Partition> ReadPartitions(int fd, const uint8_t* mbr) {
    std::vector<Partition> found;
    uint64_t extended = 0;
    for (int i = 0; i < 4; i++) {
        const uint8_t* e = mbr + 446 + 16 * i;
        if (e[4] == 0) continue;
        if (IsExtendedType(e[4]) && !extended) extended = Little32(e + 8) * Sector;
        else found.push_back({i + 1, e[4], Little32(e + 8) * Sector, Little32(e + 12) * Sector});
    }
    uint64_t link = extended;
    uint8_t ebr[Sector];
    for (int number = 5; link && number < 5 + 64 && ReadSector(fd, link, ebr); number++) {
        if (ebr[510] != 0x55 || ebr[511] != 0xAA) break;
        const uint8_t* own = ebr + 446;
        const uint8_t* next = ebr + 462;
        if (own[4])
            found.push_back({number, own[4], link + Little32(own + 8) * Sector,
                             Little32(own + 12) * Sector});
        bool more = IsExtendedType(next[4]) && Little32(next + 8);
        link = more ? extended + Little32(next + 8) * Sector : 0;
    }
    return found;
}

// A name for the raw copy of `file` in the conversion hint, one that no file has:
// FILE.img, else FILE-raw.img, FILE-raw2.img, ...
static std::string RawName(const std::string& file) {
    size_t slash = file.rfind('/');
    size_t dot = file.rfind('.');
    std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? file.substr(0, dot)
                           : file;
    struct stat st;
    std::string raw = stem + ".img";
    for (int n = 1; raw == file || lstat(raw.c_str(), &st) == 0; n++)
        raw = stem + "-raw" + (n > 1 ? std::to_string(n) : "") + ".img";
    return raw;
}

// The format of an image that is not raw, from its first sector and its last 512
// bytes; null for a raw image.
static const char* NonRawFormat(const uint8_t* first, const uint8_t* footer) {
    if (std::memcmp(first, "QFI\xfb", 4) == 0) return "a qcow2 image";
    if (std::memcmp(first, "vhdxfile", 8) == 0) return "a VHDX image";
    if (std::memcmp(first, "KDMV", 4) == 0 || std::memcmp(first, "# Disk DescriptorFile", 21) == 0)
        return "a VMDK image";
    if (Little32(first + 0x40) == 0xBEDA107F) return "a VirtualBox VDI image";  // 40h: signature
    // A VHD footer: "conectix", and its disk type at byte 60 (2 fixed, 3 dynamic,
    // 4 differencing). Dynamic and differencing ones also start with a copy of it.
    const uint8_t* vhd = std::memcmp(first, "conectix", 8) == 0 ? first
                         : std::memcmp(footer, "conectix", 8) == 0 ? footer
                                                                   : nullptr;
    if (vhd && Big32(vhd + 60) == 3) return "a dynamic VHD image";
    if (vhd && Big32(vhd + 60) == 4) return "a differencing VHD image";
    return nullptr;
}

// True when the last 512 bytes are the footer of a fixed VHD (type 2 at byte 60),
// which lies after the disk's sectors.
static bool IsFixedVhdFooter(const uint8_t* footer) {
    return std::memcmp(footer, "conectix", 8) == 0 && Big32(footer + 60) == 2;
}

// Holds the image for the whole run, so that no program that asks for a lock
// writes it meanwhile: an open-file lock over the whole file (QEMU asks for such
// locks on the images it runs) and a whole-file flock. False when another program
// holds either; a file system that has no such locks is no refusal.
static bool HoldImage(int fd, bool writable) {
    struct flock whole = {};
    whole.l_type = writable ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES)) return false;
    return flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Fills the refusal and returns false.
static bool Refuse(HostRefusal* refusal, int code, const std::string& text) {
    *refusal = {code, text};
    return false;
}

// What a file that is neither a folder nor a disk image is, for the refusal.
static const char* KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

// Opens the image for reading and writing (for reading only when it may not be
// written), never waiting: a FIFO or a device that would block is refused, not
// waited for. The descriptor is 10 or above, clear of the ones mtools is given.
// -1, with the refusal filled, when it is no file or block device.
static int OpenImage(const std::string& file, bool* writable, HostRefusal* refusal) {
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(file.c_str(), O_RDWR | flags);
    *writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY))
        fd = open(file.c_str(), O_RDONLY | flags);
    if (fd < 0) {
        Refuse(refusal, ExitNoInput, std::string("cannot read it: ") + std::strerror(errno));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        Refuse(refusal, ExitNoInput, std::string("cannot read it: ") + std::strerror(errno));
    } else if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        Refuse(refusal, ExitDataUnusable,
               std::string("not a folder, nor a disk image (") + KindOfFile(st.st_mode) + ")");
    } else {
        int held = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        if (held < 0) Refuse(refusal, ExitNoInput, std::string("cannot read it: ") + std::strerror(errno));
        else fcntl(held, F_SETFL, fcntl(held, F_GETFL) & ~O_NONBLOCK);
        close(fd);
        return held;
    }
    close(fd);
    return -1;
}

// The bytes a FAT volume claims: its sectors (19, or 32 when that is 0) times the
// bytes of a sector (11).
static uint64_t VolumeBytes(const uint8_t* boot) {
    uint32_t total = Little16(boot + 19) ? Little16(boot + 19) : Little32(boot + 32);
    return (uint64_t)total * Little16(boot + 11);
}

// The refusal of a volume larger than the room it lies in: a write near its end
// would land in what follows (another partition, a VHD footer) or past the file.
static bool RefuseOversized(HostRefusal* refusal, const std::string& what, uint64_t claims,
                            const std::string& room, uint64_t holds) {
    return Refuse(refusal, ExitDataUnusable,
                  what + " claims " + std::to_string(claims) + " bytes but " + room + " holds " +
                      std::to_string(holds) + ": a write near its end would land outside it");
}

// Takes the volume whose boot sector `boot` is at `offset` and which has `room`
// bytes to lie in (`what` names it, `within` names the room): true when its boot
// sector is one a formatter makes, it fits its room and it is clean; else false,
// with the refusal, which names how to repair an unclean one (`repair`: fsck.fat's
// command for it).
static bool TakeVolume(int fd, const uint8_t* boot, uint64_t offset, uint64_t room,
                       const std::string& what, const std::string& within,
                       const std::string& repair, ImageVolumePlace* place, HostRefusal* refusal) {
    std::string fault = FatBootSectorFault(boot);
    if (!fault.empty())
        return Refuse(refusal, ExitDataUnusable,
                      what + " has a boot sector no formatter makes (" + fault + ")");
    if (VolumeBytes(boot) > room) return RefuseOversized(refusal, what, VolumeBytes(boot), within, room);
    fault = FatVolumeFault(fd, offset);
    if (!fault.empty())
        return Refuse(refusal, ExitDataUnusable,
                      what + " is not clean (" + fault +
                          "): repair it first: CHKDSK /F on the emulated PC, or " + repair);
    place->Offset = offset;
    place->ClusterBytes = ClusterBytes(boot);
    place->Site = SiteOfImage(fd, offset, VolumeBytes(boot));
    return true;
}

// Locates the volume in the file open on `fd` (of `size` bytes); see LocateFatVolume.
static bool FindVolume(int fd, uint64_t size, const std::string& file, int partition,
                       ImageVolumePlace* place, HostRefusal* refusal) {
    uint8_t first[Sector] = {0}, footer[Sector] = {0};
    if (size < Sector || !ReadSector(fd, 0, first) || !ReadSector(fd, size - Sector, footer))
        return Refuse(refusal, ExitDataUnusable, "not a folder, nor a disk image (too short)");
    if (const char* format = NonRawFormat(first, footer))
        return Refuse(refusal, ExitDataUnusable,
                      std::string(format) + ", not a raw disk image; convert it with: "
                                            "qemu-img convert -O raw " + file + " " + RawName(file));
    // The disk's own sectors end where a fixed VHD's footer begins.
    bool vhd = IsFixedVhdFooter(footer);
    uint64_t end = vhd ? size - Sector : size;
    const std::string within = vhd ? "the image before its VHD footer" : "the file";
    if (IsFatBootSector(first)) {
        if (partition > 0)
            return Refuse(refusal, ExitNoInput, "a FAT volume without a partition table: drop the @" +
                                                    std::to_string(partition));
        return TakeVolume(fd, first, 0, end, "its FAT volume", within, "fsck.fat -a " + file, place,
                          refusal);
    }
    if (first[510] != 0x55 || first[511] != 0xAA)
        return Refuse(refusal, ExitDataUnusable,
                      "not a folder, nor a FAT disk image (no boot sector or partition table)");
    for (const Partition& p : ReadPartitions(fd, first)) {
        if (partition ? p.Number != partition : !IsFatType(p.Type)) continue;
        uint8_t boot[Sector];
        bool fat = ReadSector(fd, p.Start, boot) && IsFatBootSector(boot);
        if (!fat && !partition) continue;
        std::string name = "partition " + std::to_string(p.Number);
        if (!fat) {
            char type[8];
            std::snprintf(type, sizeof type, "%02Xh", p.Type);
            return Refuse(refusal, ExitDataUnusable, name + " (type " + type + ") holds no FAT volume");
        }
        bool cut = p.Start + p.Length > end;  // the partition runs past the disk's end
        uint64_t room = cut ? end - std::min(end, p.Start) : p.Length;
        return TakeVolume(fd, boot, p.Start, room, "the FAT volume of " + name,
                          cut ? within + " from its start" : name,
                          "fsck.fat -a on " + name + " (/dev/loopN after sudo losetup -o " +
                              std::to_string(p.Start) + " -f --show " + file + ")",
                          place, refusal);
    }
    if (partition)
        return Refuse(refusal, ExitNoInput, "the disk has no partition " + std::to_string(partition));
    return Refuse(refusal, ExitDataUnusable, "the disk has no FAT partition");
}

// The images held open, each with the number of drives on it: two partitions of
// one image are two drives on one open file and one lock (a second open file
// would meet the first one's lock).
struct HeldImage {
    struct stat File;
    int Descriptor;
    int Drives;
};
static std::vector<HeldImage> HeldImages;

// The image open and held for one more drive: the open file of a drive on it
// already, or newly opened, locked and seen to be open for writing in no other
// program. -1, with the refusal, when it cannot be.
static int HoldImageFile(const std::string& file, HostRefusal* refusal) {
    bool writable;
    int fd = OpenImage(file, &writable, refusal);
    if (fd < 0) return -1;
    struct stat st;
    fstat(fd, &st);
    for (HeldImage& held : HeldImages) {
        if (SameHostFile(held.File, st)) {
            close(fd);
            held.Drives++;
            return held.Descriptor;
        }
    }
    std::string writer;
    if (!HoldImage(fd, writable)) {
        Refuse(refusal, ExitInUse, "another program holds the image locked (an emulator that "
                                   "runs it?): shut that down first");
    } else if (!(writer = OtherWriterOf(fd)).empty()) {
        Refuse(refusal, ExitInUse, "the image is open for writing in " + writer +
                                       " (an emulator that runs it?): shut that down first");
    } else {
        HeldImages.push_back({st, fd, 1});
        return fd;
    }
    close(fd);
    return -1;
}

void ReleaseImage(int descriptor) {
    for (size_t i = 0; i < HeldImages.size(); i++) {
        if (HeldImages[i].Descriptor != descriptor) continue;
        if (--HeldImages[i].Drives == 0) {
            close(descriptor);
            HeldImages.erase(HeldImages.begin() + (long)i);
        }
        return;
    }
}

bool LocateFatVolume(const std::string& file, int partition, ImageVolumePlace* place,
                     HostRefusal* refusal) {
    int fd = HoldImageFile(file, refusal);
    if (fd < 0) return false;
    // A file, or a block device (a card or disk of a real DOS PC): its size is
    // where it ends.
    off_t size = lseek(fd, 0, SEEK_END);
    bool found = size >= 0 ? FindVolume(fd, (uint64_t)size, file, partition, place, refusal)
                           : Refuse(refusal, ExitNoInput, std::string("cannot read it: ") + std::strerror(errno));
    if (!found) {
        ReleaseImage(fd);
        return false;
    }
    place->File = file;
    place->Descriptor = fd;
    return true;
}

void SplitPartitionSuffix(const std::string& text, std::string* file, int* partition) {
    *file = text;
    *partition = 0;
    size_t at = text.rfind('@');
    if (at == std::string::npos || at + 1 >= text.size() || text.size() - at > 4) return;
    int n = 0;
    for (size_t i = at + 1; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9') return;
        n = n * 10 + (text[i] - '0');
    }
    struct stat st;
    if (n == 0 || stat(text.c_str(), &st) == 0 || stat(text.substr(0, at).c_str(), &st) != 0)
        return;
    *file = text.substr(0, at);
    *partition = n;
}
