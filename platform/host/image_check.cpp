// image_check.cpp: a read-only walk over a FAT volume (boot sector, FATs, every
// directory), the checks of fsck.fat -n that a cut-short or concurrent write can
// fail.
#include "platform/host/image_check.h"

#include <unistd.h>

#include <cstring>
#include <vector>

static uint16_t Little16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t Little32(const uint8_t* p) {
    return (uint32_t)Little16(p) | (uint32_t)Little16(p + 2) << 16;
}

const size_t EntryBytes = 32;  // one directory entry
const int DeepestDirectory = 64;

namespace {

class VolumeWalk {
public:
    VolumeWalk(int fd, uint64_t offset) : Fd(fd), Offset(offset) {}
    std::string Fault();

private:
    bool Read(uint64_t at, size_t count, std::vector<uint8_t>* into);
    bool ReadLayout(const uint8_t* boot);
    uint32_t Next(uint32_t cluster) const;
    bool IsEnd(uint32_t value) const { return value >= EndMark; }
    bool IsBad(uint32_t value) const { return value == EndMark - 1; }
    bool Chain(uint32_t first, const std::string& path, std::vector<uint32_t>* clusters);
    bool ReadClusters(const std::vector<uint32_t>& clusters, std::vector<uint8_t>* into);
    void WalkDirectory(const std::vector<uint8_t>& entries, const std::string& path,
                       uint32_t self, uint32_t parent, int depth);
    void Note(const std::string& fault) {
        if (Found.empty()) Found = fault;
    }

    int Fd;
    uint64_t Offset;
    std::string Found;  // the first fault met

    // The layout, from the boot sector; byte positions from the volume's start.
    uint32_t SectorBytes = 0, ClusterBytes = 0, Clusters = 0, RootCluster = 0;
    uint32_t RootEntries = 0, EndMark = 0;
    int Bits = 0, Fats = 0;
    uint64_t FatStart = 0, FatBytes = 0, RootStart = 0, DataStart = 0;
    std::vector<uint8_t> Fat;     // the first FAT
    std::vector<bool> Held;       // clusters an entry's chain holds
};

bool VolumeWalk::Read(uint64_t at, size_t count, std::vector<uint8_t>* into) {
    into->assign(count, 0);
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(Fd, into->data() + done, count - done, (off_t)(Offset + at + done));
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

// The layout of the volume (the boot sector's BIOS parameter block, by offset).
// FAT32 is the volume whose 16-bit FAT size is 0; else the count of clusters
// tells FAT12 from FAT16, as DOS tells them.
bool VolumeWalk::ReadLayout(const uint8_t* boot) {
    SectorBytes = Little16(boot + 11);                                // 11: bytes per sector
    ClusterBytes = SectorBytes * boot[13];                            // 13: sectors per cluster
    uint64_t reserved = Little16(boot + 14);                          // 14: reserved sectors
    Fats = boot[16];                                                  // 16: number of FATs
    RootEntries = Little16(boot + 17);                                // 17: root entries
    uint64_t total = Little16(boot + 19) ? Little16(boot + 19) : Little32(boot + 32);
    uint64_t fatSectors = Little16(boot + 22) ? Little16(boot + 22) : Little32(boot + 36);
    FatStart = reserved * SectorBytes;
    FatBytes = fatSectors * SectorBytes;
    RootStart = FatStart + (uint64_t)Fats * FatBytes;
    DataStart = RootStart + ((uint64_t)RootEntries * EntryBytes + SectorBytes - 1) / SectorBytes *
                                SectorBytes;
    if (ClusterBytes == 0 || DataStart >= total * SectorBytes) return false;
    Clusters = (uint32_t)((total * SectorBytes - DataStart) / ClusterBytes);
    Bits = Little16(boot + 22) == 0 ? 32 : Clusters < 4085 ? 12 : 16;
    EndMark = Bits == 12 ? 0xFF8 : Bits == 16 ? 0xFFF8 : 0x0FFFFFF8;
    RootCluster = Bits == 32 ? Little32(boot + 44) : 0;               // 44: FAT32 root cluster
    return ((uint64_t)Clusters + 2) * Bits / 8 <= FatBytes;
}

// The FAT entry of a cluster: the next cluster of its chain, 0 (free), an end
// mark or the bad mark.
uint32_t VolumeWalk::Next(uint32_t cluster) const {
    if (Bits == 12) {
        uint16_t pair = Little16(&Fat[cluster + cluster / 2]);
        return cluster & 1 ? pair >> 4 : pair & 0xFFF;
    }
    if (Bits == 16) return Little16(&Fat[2 * (size_t)cluster]);
    return Little32(&Fat[4 * (size_t)cluster]) & 0x0FFFFFFF;
}

// Follows the chain from `first` to its end mark, each cluster taken as held.
// False (a fault noted) when it leaves the volume, meets a free or bad cluster or
// a cluster held already (another entry's, or a loop).
bool VolumeWalk::Chain(uint32_t first, const std::string& path, std::vector<uint32_t>* clusters) {
    clusters->clear();
    for (uint32_t at = first;;) {
        if (at < 2 || at > Clusters + 1) {
            Note(path + ": a cluster number outside the volume");
            return false;
        }
        if (Held[at]) {
            Note(path + ": a cluster that another file holds too");
            return false;
        }
        Held[at] = true;
        clusters->push_back(at);
        uint32_t next = Next(at);
        if (IsEnd(next)) return true;
        if (next == 0 || IsBad(next)) {
            Note(path + (next ? ": a bad cluster in its chain" : ": a free cluster in its chain"));
            return false;
        }
        at = next;
    }
}

bool VolumeWalk::ReadClusters(const std::vector<uint32_t>& clusters, std::vector<uint8_t>* into) {
    into->clear();
    std::vector<uint8_t> one;
    for (uint32_t c : clusters) {
        if (!Read(DataStart + (uint64_t)(c - 2) * ClusterBytes, ClusterBytes, &one)) return false;
        into->insert(into->end(), one.begin(), one.end());
    }
    return true;
}

// True for the 11 bytes of a short name that no FAT volume holds: control
// characters (but E5h stored as 05h in the first place), DEL, the characters DOS
// keeps out of names, a leading space.
static bool IsBadName(const uint8_t* name) {
    for (int i = 0; i < 11; i++) {
        uint8_t c = name[i];
        if (c < ' ' ? !(i == 0 && c == 0x05) : c == 0x7F || std::strchr("*?<>|\"\\/:.", c))
            return true;
    }
    return name[0] == ' ';
}

static std::string NameOf(const uint8_t* name) {
    std::string base((const char*)name, 8), ext((const char*)name + 8, 3);
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? base : base + "." + ext;
}

// Checks the entries of one directory, and the directories below it. `self` is
// its first cluster, `parent` its parent's (0 for the root, as ".." holds it).
void VolumeWalk::WalkDirectory(const std::vector<uint8_t>& entries, const std::string& path,
                               uint32_t self, uint32_t parent, int depth) {
    bool root = path.empty();
    size_t index = 0;
    for (size_t at = 0; at + EntryBytes <= entries.size(); at += EntryBytes, index++) {
        const uint8_t* e = &entries[at];
        if (e[0] == 0) break;                        // the end of the directory
        uint8_t attr = e[11];
        if (e[0] == 0xE5 || (attr & 0x3F) == 0x0F) continue;  // deleted; a long-name part
        if (attr & 0x08 && !(attr & 0x10)) continue;          // the volume label
        uint32_t first = Little16(e + 26) | (Bits == 32 ? (uint32_t)Little16(e + 20) << 16 : 0);
        uint32_t size = Little32(e + 28);
        bool dot = std::memcmp(e, ".          ", 11) == 0;
        bool dots = std::memcmp(e, "..         ", 11) == 0;
        std::string name = path + "\\" + (dot || dots ? std::string(dots ? ".." : ".") : NameOf(e));
        if (dot || dots) {
            uint32_t wanted = dot ? self : (parent == RootCluster ? 0 : parent);
            bool placed = !root && index == (dot ? 0u : 1u);
            if (!placed || (first != wanted && !(dots && first == parent)))
                Note(name + ": a \".\" or \"..\" entry out of place");
            continue;
        }
        if (!root && index < 2) Note(path + ": no \".\" and \"..\" entries");
        if (IsBadName(e)) Note(name + ": a name no FAT volume holds");
        if (!Found.empty()) return;
        std::vector<uint32_t> clusters;
        if (attr & 0x10) {
            if (!Chain(first, name, &clusters)) return;
            std::vector<uint8_t> below;
            if (depth >= DeepestDirectory) return Note(name + ": directories nested too deep");
            if (!ReadClusters(clusters, &below)) return Note(name + ": cannot be read");
            WalkDirectory(below, name, first, self, depth + 1);
        } else {
            uint64_t wanted = ((uint64_t)size + ClusterBytes - 1) / ClusterBytes;
            if (first == 0 && size == 0) continue;
            if (first == 0 || !Chain(first, name, &clusters) || clusters.size() != wanted)
                Note(name + ": its cluster chain does not fit its size");
        }
        if (!Found.empty()) return;
    }
    if (!root && index < 2) Note(path + ": no \".\" and \"..\" entries");
}

std::string VolumeWalk::Fault() {
    std::vector<uint8_t> boot;
    if (!Read(0, 512, &boot) || !ReadLayout(boot.data())) return "its boot sector is not sound";
    // The dirty bit, in the flags before the extended boot signature (29h): 37 and
    // 38, or 65 and 66 on FAT32.
    size_t flags = Bits == 32 ? 65 : 37;
    if (boot[flags + 1] == 0x29 && (boot[flags] & 0x01)) return "its dirty bit is set";
    if (!Read(FatStart, (size_t)FatBytes, &Fat)) return "its FAT cannot be read";
    // The copies must agree on every entry (the bytes after the last one are unused).
    size_t used = (size_t)(((uint64_t)Clusters + 2) * Bits + 7) / 8;
    std::vector<uint8_t> copy;
    for (int n = 1; n < Fats; n++)
        if (!Read(FatStart + n * FatBytes, used, &copy) || std::memcmp(copy.data(), Fat.data(), used))
            return "the copies of its FAT differ";
    Held.assign((size_t)Clusters + 2, false);
    std::vector<uint8_t> root;
    if (Bits == 32) {
        std::vector<uint32_t> clusters;
        if (Chain(RootCluster, "the root directory", &clusters) && !ReadClusters(clusters, &root))
            Note("the root directory cannot be read");
    } else if (!Read(RootStart, (size_t)RootEntries * EntryBytes, &root)) {
        Note("the root directory cannot be read");
    }
    if (Found.empty()) WalkDirectory(root, "", RootCluster, 0, 0);
    if (!Found.empty()) return Found;
    uint32_t lost = 0, free = 0;
    for (uint32_t c = 2; c < Clusters + 2; c++) {
        uint32_t next = Next(c);
        if (next == 0) free++;
        else if (!Held[c] && !IsBad(next)) lost++;
    }
    if (lost) return std::to_string(lost) + " clusters in use that no file holds";
    // FAT32 keeps a count of its free clusters in the sector that boot byte 48 names.
    std::vector<uint8_t> info;
    if (Bits == 32 && Read((uint64_t)Little16(&boot[48]) * SectorBytes, 512, &info) &&
        Little32(&info[0]) == 0x41615252 && Little32(&info[484]) == 0x61417272) {
        uint32_t counted = Little32(&info[488]);
        if (counted != 0xFFFFFFFF && counted != free) return "its count of free clusters is wrong";
    }
    return std::string();
}

}  // namespace

std::string FatVolumeFault(int fd, uint64_t offset) { return VolumeWalk(fd, offset).Fault(); }
