// image_check.cpp: a read-only walk over a FAT volume (boot sector, FATs, every
// directory), the checks of fsck.fat -n that a cut-short or concurrent write can
// fail. Its memory is bounded whatever the volume claims: the FAT is read a piece
// at a time, a directory a sector at a time, and what the walk keeps of the whole
// volume is one bit a cluster (32 MB for the largest FAT32).
#include "platform/host/image_check.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

static uint16_t Little16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t Little32(const uint8_t* p) {
    return (uint32_t)Little16(p) | (uint32_t)Little16(p + 2) << 16;
}

const size_t EntryBytes = 32;  // one directory entry
const int DeepestDirectory = 64;
// DOS numbers the entries of a directory in 16 bits.
const size_t LargestDirectory = 65536;
// The most clusters each kind of FAT can number (FAT32's entries have 28 bits).
const uint32_t Fat12Clusters = 4084, Fat16Clusters = 65524, Fat32Clusters = 0x0FFFFFF5;
// The FAT is read in pieces of this size, a multiple of 3 and of 4 so that no
// entry of a 12, 16 or 32-bit FAT lies across two; the walk keeps a few of them.
const size_t PieceBytes = 192 * 1024;
const size_t PiecesKept = 16;
// The last pass reads the FATs in runs of this size.
const size_t RunBytes = 4 * PieceBytes;

namespace {

// The layout of a volume, from its boot sector; byte positions from its start.
struct FatLayout {
    uint32_t SectorBytes = 0, ClusterBytes = 0, Clusters = 0, RootCluster = 0;
    uint32_t RootEntries = 0, EndMark = 0;
    int Bits = 0, Fats = 0;
    uint64_t FatStart = 0, FatBytes = 0, RootStart = 0, DataStart = 0;
};

// A count and its noun: "1 FAT", "2 FATs"; `many` for a plural not made with "s".
std::string Count(uint64_t n, const std::string& one, const std::string& many = "") {
    return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

// The layout of the boot sector's BIOS parameter block (by offset), or what in it
// no formatter makes. FAT32 is the volume whose 16-bit FAT size is 0; else the
// count of clusters tells FAT12 from FAT16, as DOS tells them.
std::string ReadLayout(const uint8_t* boot, FatLayout* layout) {
    FatLayout& l = *layout;
    l.SectorBytes = Little16(boot + 11);                              // 11: bytes per sector
    uint32_t perCluster = boot[13];                                   // 13: sectors per cluster
    uint64_t reserved = Little16(boot + 14);                          // 14: reserved sectors
    l.Fats = boot[16];                                                // 16: number of FATs
    l.RootEntries = Little16(boot + 17);                              // 17: root entries
    uint64_t total = Little16(boot + 19) ? Little16(boot + 19) : Little32(boot + 32);  // 19, 32
    uint64_t fatSectors = Little16(boot + 22) ? Little16(boot + 22) : Little32(boot + 36);  // 22, 36
    bool fat32 = Little16(boot + 22) == 0;
    if (l.SectorBytes < 512 || l.SectorBytes > 4096 || (l.SectorBytes & (l.SectorBytes - 1)))
        return "sectors of " + Count(l.SectorBytes, "byte");
    if (perCluster == 0 || perCluster > 128 || (perCluster & (perCluster - 1)))
        return "clusters of " + Count(perCluster, "sector");
    if (reserved == 0 || l.Fats < 1 || l.Fats > 2 || fatSectors == 0)
        return Count(reserved, "reserved sector") + " and " + Count(l.Fats, "FAT") + " of " +
               Count(fatSectors, "sector");
    if (fat32 ? l.RootEntries != 0 : l.RootEntries == 0)
        return Count(l.RootEntries, "root directory entry", "root directory entries");
    l.ClusterBytes = l.SectorBytes * perCluster;
    l.FatStart = reserved * l.SectorBytes;
    l.FatBytes = fatSectors * l.SectorBytes;
    l.RootStart = l.FatStart + (uint64_t)l.Fats * l.FatBytes;
    l.DataStart = l.RootStart + ((uint64_t)l.RootEntries * EntryBytes + l.SectorBytes - 1) /
                                    l.SectorBytes * l.SectorBytes;
    if (l.DataStart >= total * l.SectorBytes)
        return Count(total, "sector") + ", fewer than its FATs and root directory take";
    uint64_t clusters = (total * l.SectorBytes - l.DataStart) / l.ClusterBytes;
    l.Bits = fat32 ? 32 : clusters <= Fat12Clusters ? 12 : 16;
    if (clusters > (fat32 ? Fat32Clusters : Fat16Clusters))
        return Count(clusters, "cluster") + ", more than a FAT" + (fat32 ? "32" : "16") + " volume holds";
    l.Clusters = (uint32_t)clusters;
    if ((clusters + 2) * l.Bits / 8 > l.FatBytes)
        return "a FAT of " + Count(l.FatBytes, "byte") + " for " + Count(clusters, "cluster");
    l.EndMark = l.Bits == 12 ? 0xFF8 : l.Bits == 16 ? 0xFFF8 : 0x0FFFFFF8;
    l.RootCluster = fat32 ? Little32(boot + 44) : 0;                 // 44: FAT32 root cluster
    if (fat32 && (l.RootCluster < 2 || l.RootCluster > l.Clusters + 1))
        return "its root directory at cluster " + std::to_string(l.RootCluster);
    return std::string();
}

// Reads `count` bytes at `at` of the file; false when it cannot.
bool ReadAt(int fd, uint64_t at, size_t count, uint8_t* into) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd, into + done, count - done, (off_t)(at + done));
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

// The FAT entry of a cluster whose bytes start at `p`: the next cluster of its
// chain, 0 (free), an end mark or the bad mark.
uint32_t EntryAt(const uint8_t* p, int bits, uint32_t cluster) {
    if (bits == 12) return cluster & 1 ? Little16(p) >> 4 : Little16(p) & 0xFFF;
    if (bits == 16) return Little16(p);
    return Little32(p) & 0x0FFFFFFF;
}

// Where a cluster's entry starts in a FAT.
uint64_t EntryOffset(int bits, uint32_t cluster) {
    return bits == 12 ? cluster + cluster / 2 : (uint64_t)cluster * (uint64_t)bits / 8;
}

// The first FAT, read a piece at a time, the pieces used last kept.
class FatPieces {
public:
    FatPieces(int fd, uint64_t start, uint64_t bytes) : Fd(fd), Start(start), Bytes(bytes) {}

    // The entry of a cluster; false when its piece cannot be read.
    bool Entry(int bits, uint32_t cluster, uint32_t* value) {
        uint64_t at = EntryOffset(bits, cluster);
        const uint8_t* piece = Piece(at / PieceBytes);
        if (!piece) return false;
        *value = EntryAt(piece + at % PieceBytes, bits, cluster);
        return true;
    }

private:
    struct Kept {
        uint64_t Index = ~(uint64_t)0;
        uint64_t LastUse = 0;
        std::vector<uint8_t> Bytes;
    };

    const uint8_t* Piece(uint64_t index) {
        Kept* slot = &Pieces[0];
        for (Kept& kept : Pieces) {
            if (kept.Index == index) {
                kept.LastUse = ++Uses;
                return kept.Bytes.data();
            }
            if (kept.LastUse < slot->LastUse) slot = &kept;
        }
        uint64_t from = index * PieceBytes;
        size_t count = (size_t)std::min<uint64_t>(PieceBytes, Bytes - std::min(Bytes, from));
        slot->Bytes.assign(PieceBytes, 0);
        slot->Index = ~(uint64_t)0;
        if (!ReadAt(Fd, Start + from, count, slot->Bytes.data())) return nullptr;
        slot->Index = index;
        slot->LastUse = ++Uses;
        return slot->Bytes.data();
    }

    int Fd;
    uint64_t Start, Bytes;
    Kept Pieces[PiecesKept];
    uint64_t Uses = 0;
};

typedef std::array<uint8_t, 11> ShortName;

class VolumeWalk {
public:
    VolumeWalk(int fd, uint64_t offset) : Fd(fd), Offset(offset) {}
    std::string Fault();

private:
    bool Read(uint64_t at, size_t count, uint8_t* into) { return ReadAt(Fd, Offset + at, count, into); }
    uint32_t Next(uint32_t cluster);
    bool IsEnd(uint32_t value) const { return value >= Layout.EndMark; }
    bool IsBad(uint32_t value) const { return value == Layout.EndMark - 1; }
    bool HoldChain(uint32_t first, const std::string& path, uint64_t* count);
    template <typename Visit>
    bool EachSector(uint32_t first, const std::string& path, Visit visit);
    bool CheckNames(uint32_t first, const std::string& path);
    void WalkDirectory(uint32_t first, const std::string& path, uint32_t parent, int depth);
    bool WalkEntry(const uint8_t* e, size_t index, const std::string& path, uint32_t self,
                   uint32_t parent, int depth);
    void CheckFats(const uint8_t* boot);
    // Keeps the first fault met; false, for the checks that stop at it.
    bool Note(const std::string& fault) {
        if (Found.empty()) Found = fault;
        return false;
    }

    int Fd;
    uint64_t Offset;
    std::string Found;  // the first fault met
    FatLayout Layout;
    std::unique_ptr<FatPieces> Fat;
    std::vector<bool> Held;  // clusters an entry's chain holds
};

// The FAT entry of a cluster; an end mark, the fault noted, when the FAT cannot be read.
uint32_t VolumeWalk::Next(uint32_t cluster) {
    uint32_t value;
    if (Fat->Entry(Layout.Bits, cluster, &value)) return value;
    Note("its FAT cannot be read");
    return Layout.EndMark;
}

// Follows the chain from `first` to its end mark, each cluster taken as held, and
// counts its clusters. False (a fault noted) when it leaves the volume, meets a
// free or bad cluster or a cluster held already (another entry's, or a loop).
bool VolumeWalk::HoldChain(uint32_t first, const std::string& path, uint64_t* count) {
    *count = 0;
    for (uint32_t at = first;;) {
        if (at < 2 || at > Layout.Clusters + 1) return Note(path + ": a cluster number outside the volume");
        if (Held[at]) return Note(path + ": a cluster that another file holds too");
        Held[at] = true;
        ++*count;
        uint32_t next = Next(at);
        if (!Found.empty()) return false;
        if (IsEnd(next)) return true;
        if (next == 0 || IsBad(next))
            return Note(path + (next ? ": a bad cluster in its chain" : ": a free cluster in its chain"));
        at = next;
    }
}

// Calls `visit` with each sector of a directory in order, until it returns false:
// the fixed sectors of a FAT12 or FAT16 root (`first` 0), else those of the chain
// from `first`, which HoldChain has checked. False when a sector cannot be read.
template <typename Visit>
bool VolumeWalk::EachSector(uint32_t first, const std::string& path, Visit visit) {
    std::vector<uint8_t> sector(Layout.SectorBytes);
    uint32_t perCluster = Layout.ClusterBytes / Layout.SectorBytes;
    uint64_t rootSectors = ((uint64_t)Layout.RootEntries * EntryBytes + Layout.SectorBytes - 1) /
                           Layout.SectorBytes;
    for (uint32_t cluster = first, n = 0; first ? !IsEnd(cluster) : n < rootSectors;
         cluster = first ? Next(cluster) : cluster) {
        for (uint32_t s = 0; s < (first ? perCluster : 1); s++, n++) {
            uint64_t at = first ? Layout.DataStart + (uint64_t)(cluster - 2) * Layout.ClusterBytes +
                                      (uint64_t)s * Layout.SectorBytes
                                : Layout.RootStart + (uint64_t)n * Layout.SectorBytes;
            if (!Read(at, sector.size(), sector.data()))
                return Note((path.empty() ? "the root directory" : path) + ": cannot be read");
            if (!visit(sector.data())) return Found.empty();
        }
    }
    return Found.empty();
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

// True for an entry that names a file or a directory: not free, deleted, a part
// of a long name or the volume label.
static bool IsNamed(const uint8_t* e) {
    uint8_t attr = e[11];
    return e[0] != 0 && e[0] != 0xE5 && (attr & 0x3F) != 0x0F && !(attr & 0x08 && !(attr & 0x10));
}

// The first pass over a directory: no more entries than DOS numbers, and no two
// of one name. False with the fault noted.
bool VolumeWalk::CheckNames(uint32_t first, const std::string& path) {
    std::vector<ShortName> names;
    size_t entries = 0;
    bool read = EachSector(first, path, [&](const uint8_t* sector) {
        for (size_t at = 0; at + EntryBytes <= Layout.SectorBytes; at += EntryBytes) {
            const uint8_t* e = sector + at;
            if (e[0] == 0) return false;  // the end of the directory
            if (++entries > LargestDirectory) return false;
            if (!IsNamed(e)) continue;
            ShortName name;
            std::memcpy(name.data(), e, name.size());
            names.push_back(name);
        }
        return true;
    });
    if (!read) return false;
    if (entries > LargestDirectory)
        return Note((path.empty() ? "the root directory" : path) + ": more entries than a directory holds");
    std::sort(names.begin(), names.end());
    auto twin = std::adjacent_find(names.begin(), names.end());
    if (twin != names.end()) return Note(path + "\\" + NameOf(twin->data()) + ": two entries of that name");
    return true;
}

// Checks one entry of a directory (its `index`-th) and, for a subdirectory, the
// directories below it. `self` is the directory's first cluster, `parent` its
// parent's (0 for the root, as ".." holds it). False once a fault is noted.
bool VolumeWalk::WalkEntry(const uint8_t* e, size_t index, const std::string& path, uint32_t self,
                           uint32_t parent, int depth) {
    bool root = path.empty();
    uint8_t attr = e[11];
    uint32_t first = Little16(e + 26) | (Layout.Bits == 32 ? (uint32_t)Little16(e + 20) << 16 : 0);
    uint32_t size = Little32(e + 28);
    bool dot = std::memcmp(e, ".          ", 11) == 0;
    bool dots = std::memcmp(e, "..         ", 11) == 0;
    std::string name = path + "\\" + (dot || dots ? std::string(dots ? ".." : ".") : NameOf(e));
    if (dot || dots) {
        uint32_t wanted = dot ? self : (parent == Layout.RootCluster ? 0 : parent);
        bool placed = !root && index == (dot ? 0u : 1u);
        if (!placed || (first != wanted && !(dots && first == parent)))
            Note(name + ": a \".\" or \"..\" entry out of place");
        return Found.empty();
    }
    if (!root && index < 2) Note(path + ": no \".\" and \"..\" entries");
    if (IsBadName(e)) Note(name + ": a name no FAT volume holds");
    if (!Found.empty()) return false;
    uint64_t clusters;
    if (attr & 0x10) {
        if (!HoldChain(first, name, &clusters)) return false;
        if (depth >= DeepestDirectory) return Note(name + ": directories nested too deep");
        WalkDirectory(first, name, self, depth + 1);
    } else if (first != 0 || size != 0) {
        uint64_t wanted = ((uint64_t)size + Layout.ClusterBytes - 1) / Layout.ClusterBytes;
        if (first == 0 || !HoldChain(first, name, &clusters) || clusters != wanted)
            Note(name + ": its cluster chain does not fit its size");
    }
    return Found.empty();
}

// Checks the entries of one directory, whose clusters are held already (`first`: 0
// for a FAT12 or FAT16 root), and the directories below it.
void VolumeWalk::WalkDirectory(uint32_t first, const std::string& path, uint32_t parent, int depth) {
    if (!CheckNames(first, path)) return;
    uint32_t self = first ? first : Layout.RootCluster;
    size_t index = 0;
    EachSector(first, path, [&](const uint8_t* sector) {
        for (size_t at = 0; at + EntryBytes <= Layout.SectorBytes; at += EntryBytes, index++) {
            const uint8_t* e = sector + at;
            if (e[0] == 0) return false;  // the end of the directory
            if (IsNamed(e) && !WalkEntry(e, index, path, self, parent, depth)) return false;
        }
        return true;
    });
    if (Found.empty() && !path.empty() && index < 2) Note(path + ": no \".\" and \"..\" entries");
}

// The last pass, over the FATs in runs: the copies agree on every entry (the
// bytes after the last one are unused), no cluster is in use that no entry holds,
// and FAT32's count of its free clusters (in the sector that boot byte 48 names)
// is right.
void VolumeWalk::CheckFats(const uint8_t* boot) {
    uint64_t used = std::min((((uint64_t)Layout.Clusters + 2) * Layout.Bits + 7) / 8, Layout.FatBytes);
    std::vector<uint8_t> run(RunBytes), copy(RunBytes);
    bool differ = false;
    uint64_t lost = 0, free = 0;
    uint32_t cluster = 2;
    for (uint64_t from = 0; from < used; from += RunBytes) {
        size_t count = (size_t)std::min<uint64_t>(RunBytes, used - from);
        if (!Read(Layout.FatStart + from, count, run.data())) {
            Note("its FAT cannot be read");
            return;
        }
        for (int n = 1; n < Layout.Fats && !differ; n++) {
            if (!Read(Layout.FatStart + n * Layout.FatBytes + from, count, copy.data())) {
                Note("its FAT cannot be read");
                return;
            }
            differ = std::memcmp(run.data(), copy.data(), count) != 0;
        }
        for (; cluster < Layout.Clusters + 2; cluster++) {
            uint64_t at = EntryOffset(Layout.Bits, cluster);
            if (at + (Layout.Bits == 32 ? 4 : 2) > from + count) break;
            uint32_t next = EntryAt(run.data() + (at - from), Layout.Bits, cluster);
            if (next == 0) free++;
            else if (!Held[cluster] && !IsBad(next)) lost++;
        }
    }
    if (differ) {
        Note("the copies of its FAT differ");
    } else if (lost) {
        Note(Count(lost, "cluster") + " in use that no file holds");
    }
    if (!Found.empty()) return;
    uint8_t info[512];
    if (Layout.Bits == 32 && Read((uint64_t)Little16(&boot[48]) * Layout.SectorBytes, 512, info) &&
        Little32(&info[0]) == 0x41615252 && Little32(&info[484]) == 0x61417272) {
        uint32_t counted = Little32(&info[488]);
        if (counted != 0xFFFFFFFF && counted != free) Note("its count of free clusters is wrong");
    }
}

std::string VolumeWalk::Fault() {
    uint8_t boot[512];
    if (!Read(0, sizeof boot, boot) || !ReadLayout(boot, &Layout).empty())
        return "its boot sector is not sound";
    // The dirty bit, in the flags before the extended boot signature (29h): 37 and
    // 38, or 65 and 66 on FAT32.
    size_t flags = Layout.Bits == 32 ? 65 : 37;
    if (boot[flags + 1] == 0x29 && (boot[flags] & 0x01)) return "its dirty bit is set";
    Fat.reset(new FatPieces(Fd, Offset + Layout.FatStart, Layout.FatBytes));
    Held.assign((size_t)Layout.Clusters + 2, false);
    uint64_t clusters;
    if (Layout.Bits != 32 || HoldChain(Layout.RootCluster, "the root directory", &clusters))
        WalkDirectory(Layout.Bits == 32 ? Layout.RootCluster : 0, "", 0, 0);
    if (Found.empty()) CheckFats(boot);
    return Found;
}

}  // namespace

std::string FatBootSectorFault(const uint8_t boot[512]) {
    FatLayout layout;
    return ReadLayout(boot, &layout);
}

std::string FatVolumeFault(int fd, uint64_t offset) { return VolumeWalk(fd, offset).Fault(); }
