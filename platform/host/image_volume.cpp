// image_volume.cpp: directory listings, file contents and entry changes on a FAT
// volume, each through one mtools command.
#include "platform/host/image_volume.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/host/dos_names.h"
#include "platform/host/image_kind.h"
#include "platform/platform.h"

ImageVolume::~ImageVolume() {
    if (Place.Descriptor >= 0) ReleaseImage(Place.Descriptor);
}

// True when an mtools command did its work: it ended with 0 and said nothing on
// standard error (mcopy that meets a full host disk says "Short write" and ends
// with 0).
static bool Done(const MtoolsOutcome& outcome) {
    return outcome.Status == 0 && outcome.Errors.empty();
}

// mtools' words for a directory that has no free entry (a full root directory),
// and for a volume without a free cluster (for a new entry: the directory cannot
// grow).
static bool SaysNoEntry(const MtoolsOutcome& outcome) {
    return outcome.Errors.find("No directory slots") != std::string::npos;
}
static bool SaysFull(const MtoolsOutcome& outcome) {
    return outcome.Errors.find("Disk full") != std::string::npos;
}

// Runs an mtools command that writes the volume, then writes the image out to its
// disk: 0; `noRoom` when mtools found no room for an entry; 101 (disk write error)
// when the command failed otherwise or the image could not be written out.
static uint16_t ChangeVolume(ImageVolume& volume, const char* command,
                             const std::vector<std::string>& arguments,
                             uint16_t noRoom = DosErrorDiskWrite, MtoolsOutcome* outcome = nullptr) {
    MtoolsOutcome done = RunMtools(command, volume.Place, arguments);
    bool synced = fsync(volume.Place.Descriptor) == 0;
    if (outcome) *outcome = done;
    if (Done(done) && synced) return 0;
    return SaysNoEntry(done) || SaysFull(done) ? noRoom : DosErrorDiskWrite;
}

static std::string DirectoryKey(const ImagePath& directory) {
    std::string key;
    for (size_t i = 0; i < directory.size(); i++) key += (i ? "\\" : "") + directory[i];
    return key;
}

static ImagePath ParentOf(const ImagePath& path) {
    return ImagePath(path.begin(), path.end() - (path.empty() ? 0 : 1));
}

// What the program changed in a directory makes its listing stale, and the free
// space less certain: the change took at most `clusters` (one more for the
// directory, which may have had to grow).
static void DropListing(ImageVolume& volume, const ImagePath& directory, uint64_t clusters) {
    volume.Listings.erase(DirectoryKey(directory));
    if (volume.FreeBytes >= 0)
        volume.FreeBytes -= (int64_t)((clusters + 1) * volume.Place.ClusterBytes);
    if (volume.FreeBytes < 0) volume.FreeBytes = -1;
    volume.FreeExact = false;
}

uint64_t ImageClusters(const ImageVolume& volume, uint64_t bytes) {
    return (bytes + volume.Place.ClusterBytes - 1) / volume.Place.ClusterBytes;
}

static std::string TrimRight(const std::string& s) {
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? "" : s.substr(0, end + 1);
}

static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

static std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') i++;
        size_t start = i;
        while (i < s.size() && s[i] != ' ') i++;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The number of a run of digits; -1 when `s` is not all digits.
static long Number(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size() || count == 0) return -1;
    long n = 0;
    for (size_t i = from; i < from + count; i++) {
        if (s[i] < '0' || s[i] > '9') return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// One entry line of mdir: the name in columns 0-7, the extension in 9-11, then
// "<DIR>" or the size, the date as YYYY-MM-DD and the time as H:MM or HH:MM (mdir
// pads an hour below 10 with a space; a long name may follow). False for any other
// line.
static bool ParseMdirLine(const std::string& line, ImageEntry* entry) {
    if (line.size() < 13 || line[0] == ' ' || line[8] != ' ' || line[12] != ' ') return false;
    std::vector<std::string> words = Words(line.substr(13));
    if (words.size() < 3) return false;
    const std::string &size = words[0], &date = words[1], &clock = words[2];
    long year = Number(date, 0, 4), month = Number(date, 5, 2), day = Number(date, 8, 2);
    size_t colon = clock.find(':');
    bool clockShaped = (colon == 1 || colon == 2) && clock.size() == colon + 3;
    long hour = Number(clock, 0, colon), minute = Number(clock, colon + 1, 2);
    if (date.size() != 10 || !clockShaped || year < 0 || month < 0 || day < 0 || hour < 0 ||
        minute < 0)
        return false;
    std::string name = UpperAscii(TrimRight(line.substr(0, 8)));
    std::string ext = UpperAscii(TrimRight(line.substr(9, 3)));
    entry->Name = ext.empty() ? name : name + "." + ext;
    if (size == "<DIR>") {
        entry->Size = 0;
    } else {
        long n = Number(size, 0, size.size());
        if (n < 0) return false;
        entry->Size = (uint32_t)n;
    }
    long packedYear = year < 1980 ? 0 : year - 1980;
    entry->Time = (uint32_t)(packedYear << 9 | month << 5 | day) << 16 |
                  (uint32_t)(hour << 11 | minute << 5);
    entry->Attr = size == "<DIR>" ? DosAttrDirectory : 0;
    return true;
}

// The attribute letters mattrib -X prints before an entry's path.
static bool ParseAttributeLetters(const std::string& line, uint8_t* attr) {
    *attr = 0;
    size_t i = 0;
    for (; i < line.size() && line[i] != ' '; i++) {
        switch (line[i]) {
            case 'R': *attr |= DosAttrReadOnly; break;
            case 'H': *attr |= DosAttrHidden; break;
            case 'S': *attr |= DosAttrSystem; break;
            case 'D': *attr |= DosAttrDirectory; break;
            case 'A': *attr |= DosAttrArchive; break;
            default: return false;
        }
    }
    return line.compare(i, 4, " ::/") == 0;
}

// The listing of one directory, from what `mdir -a` and `mattrib -X` print for it,
// and the free bytes mdir counts (-1 when it does not say). False when the two do
// not describe the same entries.
static bool ParseImageListing(const std::string& mdirOutput, const std::string& mattribOutput,
                              std::vector<ImageEntry>* entries, int64_t* freeBytes) {
    entries->clear();
    *freeBytes = -1;
    bool inListing = false;
    for (const std::string& line : Lines(mdirOutput)) {
        if (line.compare(0, 14, "Directory for ") == 0) {
            inListing = true;
            continue;
        }
        size_t free = line.find(" bytes free");
        if (free != std::string::npos) {
            std::string digits;
            for (size_t i = 0; i < free; i++)
                if (line[i] >= '0' && line[i] <= '9') digits += line[i];
            if (!digits.empty()) *freeBytes = std::atoll(digits.c_str());
            continue;
        }
        ImageEntry entry;
        if (inListing && ParseMdirLine(line, &entry)) entries->push_back(entry);
    }
    // mattrib walks the same directory in the same order: its letters belong to the
    // entries one by one, and a directory must be one in both.
    size_t at = 0;
    for (const std::string& line : Lines(mattribOutput)) {
        uint8_t attr;
        if (!ParseAttributeLetters(line, &attr)) continue;
        if (at >= entries->size() ||
            (attr & DosAttrDirectory) != ((*entries)[at].Attr & DosAttrDirectory))
            return false;
        (*entries)[at++].Attr = attr;
    }
    return at == entries->size();
}

uint16_t ImageListing(ImageVolume& volume, const ImagePath& directory,
                      const std::vector<ImageEntry>** listing) {
    std::string key = DirectoryKey(directory);
    auto cached = volume.Listings.find(key);
    if (cached != volume.Listings.end()) {
        *listing = &cached->second;
        return 0;
    }
    if (!directory.empty()) {  // every component must be a directory
        ImageEntry entry;
        uint16_t error = FindImageEntry(volume, directory, &entry);
        if (error == DosErrorFileNotFound || (!error && !(entry.Attr & DosAttrDirectory)))
            return DosErrorPathNotFound;
        if (error) return error;
    }
    // The directory exists: a listing that fails is a read error, never an absence.
    // Without -f mdir counts the free clusters too, which costs no command more.
    MtoolsOutcome entries = RunMtools("mdir", volume.Place, {"-a", MtoolsPath(directory)});
    if (entries.Status != 0) return DosErrorDiskRead;
    std::string pattern = directory.empty() ? "::/*" : MtoolsPath(directory) + "/*";
    // An empty root has nothing for mattrib to show, which it reports as an error.
    MtoolsOutcome attributes = RunMtools("mattrib", volume.Place, {"-X", pattern});
    std::vector<ImageEntry> parsed;
    int64_t freeBytes;
    if (!ParseImageListing(entries.Output, attributes.Output, &parsed, &freeBytes))
        return DosErrorDiskRead;
    if (freeBytes >= 0) {
        volume.FreeBytes = freeBytes;
        volume.FreeExact = true;
    }
    *listing = &(volume.Listings[key] = parsed);
    return 0;
}

uint16_t FindImageEntry(ImageVolume& volume, const ImagePath& path, ImageEntry* entry) {
    if (path.empty()) return DosErrorPathNotFound;
    const std::vector<ImageEntry>* listing;
    if (uint16_t error = ImageListing(volume, ParentOf(path), &listing)) return error;
    for (const ImageEntry& e : *listing) {
        if (e.Name == path.back() && e.Name != "." && e.Name != "..") {
            *entry = e;
            return 0;
        }
    }
    return DosErrorFileNotFound;
}

int64_t ImageFreeBytes(ImageVolume& volume) {
    if (!volume.FreeExact) {
        MtoolsOutcome listing = RunMtools("mdir", volume.Place, {"::/"});
        std::vector<ImageEntry> ignored;
        int64_t freeBytes;
        ParseImageListing(listing.Output, "", &ignored, &freeBytes);
        volume.FreeBytes = freeBytes < 0 ? 0 : freeBytes;
        volume.FreeExact = true;
    }
    return volume.FreeBytes;
}

int64_t ImageFreeAtLeast(ImageVolume& volume) {
    return volume.FreeBytes >= 0 ? volume.FreeBytes : ImageFreeBytes(volume);
}

bool FetchImageFile(ImageVolume& volume, const ImagePath& path, uint32_t size,
                    const std::string& hostFile) {
    struct stat st;
    return Done(RunMtools("mcopy", volume.Place, {"-n", MtoolsPath(path), hostFile})) &&
           stat(hostFile.c_str(), &st) == 0 && (uint64_t)st.st_size == size;
}

uint16_t StoreImageFile(ImageVolume& volume, const std::string& hostFile, const ImagePath& path) {
    // The new contents take their clusters; the old ones, if the listing at hand
    // shows them, are given back.
    struct stat st;
    uint64_t taken = 0;
    if (stat(hostFile.c_str(), &st) == 0) taken = ImageClusters(volume, (uint64_t)st.st_size);
    auto cached = volume.Listings.find(DirectoryKey(ParentOf(path)));
    if (cached != volume.Listings.end())
        for (const ImageEntry& e : cached->second)
            if (e.Name == path.back()) taken -= std::min(taken, ImageClusters(volume, e.Size));
    DropListing(volume, ParentOf(path), taken);
    MtoolsOutcome done;
    uint16_t error = ChangeVolume(volume, "mcopy", {"-o", hostFile, MtoolsPath(path)},
                                  DosErrorAccessDenied, &done);
    return error && SaysNoEntry(done) ? DosErrorFileNotFound : error;
}

uint16_t MakeImageDirectory(ImageVolume& volume, const ImagePath& path) {
    DropListing(volume, ParentOf(path), 1);
    return ChangeVolume(volume, "mmd", {MtoolsPath(path)}, DosErrorAccessDenied);
}

uint16_t DeleteImageFile(ImageVolume& volume, const ImagePath& path) {
    DropListing(volume, ParentOf(path), 0);
    return ChangeVolume(volume, "mdel", {MtoolsPath(path)});
}

uint16_t RemoveImageDirectory(ImageVolume& volume, const ImagePath& path) {
    volume.Listings.erase(DirectoryKey(path));
    DropListing(volume, ParentOf(path), 0);
    return ChangeVolume(volume, "mrd", {MtoolsPath(path)});
}

uint16_t RenameImageEntry(ImageVolume& volume, const ImagePath& from, const ImagePath& to) {
    // A directory that moves takes the listings below it along: drop them all.
    ImageEntry entry;
    if (FindImageEntry(volume, from, &entry) == 0 && (entry.Attr & DosAttrDirectory))
        volume.Listings.clear();
    DropListing(volume, ParentOf(from), 0);
    DropListing(volume, ParentOf(to), 0);
    return ChangeVolume(volume, "mren", {MtoolsPath(from), MtoolsPath(to)}, DosErrorAccessDenied);
}

uint16_t SetImageAttributes(ImageVolume& volume, const ImagePath& path, uint8_t attr) {
    DropListing(volume, ParentOf(path), 0);
    std::vector<std::string> args;
    args.push_back(attr & DosAttrReadOnly ? "+r" : "-r");
    args.push_back(attr & DosAttrHidden ? "+h" : "-h");
    args.push_back(attr & DosAttrSystem ? "+s" : "-s");
    args.push_back(attr & DosAttrArchive ? "+a" : "-a");
    args.push_back(MtoolsPath(path));
    return ChangeVolume(volume, "mattrib", args);
}
