// dos_names.cpp: resolves DOS names against host directories the way DOS would.
#include "platform/host/dos_names.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/host/host_console.h"
#include "platform/platform.h"

// The drive table: the host directory of each drive, the current directory of
// each, and the current drive.
static std::string Roots[26];
static std::vector<std::string> Current[26];
static int TheCurrentDrive = 2;

void MapDrive(int drive, const std::string& hostDirectory) {
    Roots[drive] = hostDirectory;
    Current[drive].clear();
    ForgetListings();
}

void ForgetDrives() {
    for (int d = 0; d < 26; d++) MapDrive(d, std::string());
    TheCurrentDrive = 2;
}

int FirstMappedDrive() {
    for (int d = 0; d < 26; d++)
        if (!Roots[d].empty()) return d;
    return -1;
}

DosName CurrentDirectory() {
    DosName name;
    name.Drive = TheCurrentDrive;
    name.Parts = Current[TheCurrentDrive];
    return name;
}

void ChangeDirectory(const DosName& directory) {
    TheCurrentDrive = directory.Drive;
    Current[directory.Drive] = directory.Parts;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string text) {
    for (char& c : text) c = UpperAscii(c);
    return text;
}

// Characters DOS does not allow in a file name.
static bool IsNameCharacter(unsigned char c) {
    if (c <= ' ') return false;
    for (const char* bad = "\"*+,/:;<=>?[\\]|"; *bad; bad++)
        if (c == (unsigned char)*bad) return false;
    return true;
}

// Brings one component to its DOS form: upper case, name cut to 8 and extension
// to 3 characters. False when it is no valid DOS name.
static bool NormaliseComponent(const std::string& raw, bool wildcards, std::string* out) {
    std::string name, ext;
    size_t dot = raw.find('.');
    name = raw.substr(0, dot);
    if (dot != std::string::npos) {
        ext = raw.substr(dot + 1);
        if (ext.find('.') != std::string::npos) return false;
    }
    if (name.empty()) return false;
    for (const std::string* part : {&name, &ext})
        for (char c : *part)
            if (!IsNameCharacter((unsigned char)c) && !(wildcards && (c == '*' || c == '?')))
                return false;
    if (name.size() > 8) name.resize(8);
    if (ext.size() > 3) ext.resize(3);
    *out = UpperAscii(ext.empty() ? name : name + '.' + ext);
    return true;
}

uint16_t ParseDosName(const char* text, bool wildcards, DosName* out) {
    std::string s(text);
    DosName result;
    result.Drive = TheCurrentDrive;
    if (s.size() >= 2 && s[1] == ':') {
        char letter = UpperAscii(s[0]);
        if (letter < 'A' || letter > 'Z') return DosErrorPathNotFound;
        result.Drive = letter - 'A';
        s = s.substr(2);
    }
    if (Roots[result.Drive].empty()) return DosErrorPathNotFound;
    if (!s.empty() && (s[0] == '\\' || s[0] == '/')) {
        s = s.substr(1);
    } else {
        result.Parts = Current[result.Drive];
    }
    std::vector<std::string> raw;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); i++) {
        if (i == s.size() || s[i] == '\\' || s[i] == '/') {
            raw.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (raw.size() == 1 && raw[0].empty()) raw.clear();  // "C:" or "\" alone
    for (size_t i = 0; i < raw.size(); i++) {
        bool last = i + 1 == raw.size();
        uint16_t error = last ? DosErrorFileNotFound : DosErrorPathNotFound;
        if (raw[i] == ".") continue;
        if (raw[i] == "..") {
            if (result.Parts.empty()) return DosErrorPathNotFound;
            result.Parts.pop_back();
            continue;
        }
        std::string part;
        if (!NormaliseComponent(raw[i], wildcards && last, &part)) return error;
        result.Parts.push_back(part);
    }
    *out = result;
    return 0;
}

std::string FullDosPath(const DosName& name) {
    std::string path(1, (char)('A' + name.Drive));
    path += ":\\";
    for (size_t i = 0; i < name.Parts.size(); i++) {
        if (i) path += '\\';
        path += name.Parts[i];
    }
    return path;
}

// Packs a host time as a DOS date and time word pair.
static uint32_t PackedTime(time_t t) {
    struct tm local;
    localtime_r(&t, &local);
    int year = local.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    uint32_t date = (uint32_t)(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    uint32_t clock = (uint32_t)(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | clock;
}

static void FillFromStat(const struct stat& st, HostEntry* entry) {
    entry->IsDirectory = S_ISDIR(st.st_mode);
    entry->ReadOnly = !(st.st_mode & S_IWUSR);
    entry->Size = entry->IsDirectory ? 0 : (uint32_t)st.st_size;
    entry->Time = PackedTime(st.st_mtime);
}

static bool HostPathBefore(const HostEntry& a, const HostEntry& b) { return a.HostPath < b.HostPath; }

// Names on standard error, once each, a host file or folder that DOS cannot see
// because its name is no 8.3 name, so that a user knows why it is missing.
static void TellNotSeen(const std::string& hostPath) {
    static std::set<std::string> told;
    if (!told.insert(hostPath).second) return;
    FlushConsoleOutput();
    std::fprintf(stderr, "qorval: not seen by DOS (not an 8.3 name): %s\n", hostPath.c_str());
}

// Reads a host directory's DOS entries, sorted by host name.
static uint16_t ReadDosEntries(const std::string& hostDirectory, std::vector<HostEntry>* entries) {
    entries->clear();
    DIR* dir = opendir(hostDirectory.c_str());
    if (!dir) return DosErrorAccessDenied;
    uint16_t error = 0;
    for (;;) {
        errno = 0;
        struct dirent* d = readdir(dir);
        if (!d) {
            if (errno) error = DosErrorAccessDenied;
            break;
        }
        std::string hostName = d->d_name;
        if (hostName == "." || hostName == "..") continue;
        // The entry itself, never what a symbolic link points to: a link is no DOS entry.
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        HostEntry entry;
        entry.HostPath = hostDirectory + "/" + hostName;
        // A host name that DOS would shorten is not its own 8.3 name.
        if (!NormaliseComponent(hostName, false, &entry.DosForm) ||
            UpperAscii(hostName) != entry.DosForm) {
            if (hostName[0] != '.') TellNotSeen(entry.HostPath);  // not the host's hidden files
            continue;
        }
        FillFromStat(st, &entry);
        entries->push_back(entry);
    }
    closedir(dir);
    if (error) {
        entries->clear();
        return error;
    }
    std::sort(entries->begin(), entries->end(), HostPathBefore);
    return 0;
}

// The listings read so far, by host directory. A listing stands until the program
// itself changes the names in that directory (ForgetListing); sizes and times are
// read afresh where they are reported (RefreshEntry).
static std::map<std::string, std::vector<HostEntry>> Listings;
static bool KeepListings = false;

void KeepDirectoryListings(bool keep) {
    KeepListings = keep;
    Listings.clear();
}

uint16_t ListDosEntries(const std::string& hostDirectory, const std::vector<HostEntry>** entries) {
    if (!KeepListings) Listings.clear();  // each call reads the directory afresh
    auto cached = Listings.find(hostDirectory);
    if (cached == Listings.end()) {
        std::vector<HostEntry> read;
        uint16_t error = ReadDosEntries(hostDirectory, &read);
        if (error) return error;  // an unreadable directory is asked again next time
        cached = Listings.emplace(hostDirectory, std::move(read)).first;
    }
    *entries = &cached->second;
    return 0;
}

void ForgetListing(const std::string& hostDirectory) {
    Listings.erase(hostDirectory);
    std::string below = hostDirectory + "/";
    auto at = Listings.lower_bound(below);
    while (at != Listings.end() && at->first.compare(0, below.size(), below) == 0)
        at = Listings.erase(at);
}

void ForgetListings() { Listings.clear(); }

void NoteNewEntry(const std::string& hostDirectory, const std::string& dosForm) {
    auto cached = Listings.find(hostDirectory);
    if (cached == Listings.end()) return;
    HostEntry entry;
    entry.DosForm = dosForm;
    entry.HostPath = hostDirectory + "/" + dosForm;
    struct stat st;
    if (lstat(entry.HostPath.c_str(), &st) != 0) {
        Listings.erase(cached);  // read it afresh next time
        return;
    }
    FillFromStat(st, &entry);
    std::vector<HostEntry>& entries = cached->second;
    entries.insert(std::lower_bound(entries.begin(), entries.end(), entry, HostPathBefore), entry);
}

void NoteGoneEntry(const std::string& hostDirectory, const std::string& dosForm) {
    auto cached = Listings.find(hostDirectory);
    if (cached == Listings.end()) return;
    std::vector<HostEntry>& entries = cached->second;
    for (auto at = entries.begin(); at != entries.end(); ++at) {
        if (at->DosForm == dosForm) {
            ForgetListing(at->HostPath);  // a directory: the listings below it
            entries.erase(at);
            return;
        }
    }
}

void RefreshEntry(HostEntry* entry) {
    struct stat st;
    if (entry->IsDirectory || lstat(entry->HostPath.c_str(), &st) != 0) return;
    entry->Size = (uint32_t)st.st_size;
    entry->Time = PackedTime(st.st_mtime);
}

// Finds the entry of a DOS name in a host directory: 0, 2 when there is none, 5
// when the directory cannot be read.
static uint16_t FindInDirectory(const std::string& hostDirectory, const std::string& dosForm,
                                HostEntry* found) {
    const std::vector<HostEntry>* entries;
    uint16_t error = ListDosEntries(hostDirectory, &entries);
    if (error) return error;
    for (const HostEntry& entry : *entries) {
        if (entry.DosForm == dosForm) {
            *found = entry;
            return 0;
        }
    }
    return DosErrorFileNotFound;
}

uint16_t HostDirectoryOf(const DosName& name, std::string* hostDirectory) {
    std::string dir = Roots[name.Drive];
    for (size_t i = 0; i + 1 < name.Parts.size(); i++) {
        HostEntry entry;
        uint16_t error = FindInDirectory(dir, name.Parts[i], &entry);
        if (error == DosErrorAccessDenied) return error;
        if (error || !entry.IsDirectory) return DosErrorPathNotFound;
        dir = entry.HostPath;
    }
    *hostDirectory = dir;
    return 0;
}

uint16_t LookUpDosName(const char* text, DosLookup* out) {
    *out = DosLookup();
    uint16_t error = ParseDosName(text, false, &out->Name);
    if (error) return error;
    out->Parsed = true;
    if (out->Name.Parts.empty()) return DosErrorPathNotFound;  // the root itself
    error = HostDirectoryOf(out->Name, &out->Directory);
    if (error) return error;
    error = FindInDirectory(out->Directory, out->Name.Parts.back(), &out->Entry);
    out->Free = error == DosErrorFileNotFound;
    return error;
}

// The 11-character form of a name or pattern: 8 name and 3 extension characters,
// blank-padded, a * filling the rest of its part with ?.
static std::string BlockForm(const std::string& s) {
    std::string block(11, ' ');
    if (s == "." || s == "..") {
        block.replace(0, s.size(), s);
        return block;
    }
    size_t dot = s.find('.');
    std::string name = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto fill = [&block](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0; i < width && i < part.size(); i++) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; j++) block[at + j] = '?';
                return;
            }
            block[at + i] = part[i];
        }
    };
    fill(name, 0, 8);
    fill(ext, 8, 3);
    return block;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    std::string n = BlockForm(name), p = BlockForm(pattern);
    for (size_t i = 0; i < 11; i++)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}
