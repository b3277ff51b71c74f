// system.cpp: DOS version, own path, PATH, current directory and exit on the host.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/host/dos_names.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"

static uint8_t VersionMajor = 6, VersionMinor = 22;
static std::string ProgramName = "QORVAL.EXE";
static std::string PathValue;
static bool PathSet = false;

static uint16_t CopyOut(const std::string& s, char* out, uint16_t capacity) {
    size_t n = s.size() < (size_t)capacity - 1 ? s.size() : (size_t)capacity - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return (uint16_t)n;
}

bool HostMapDrive(char letter, const std::string& directory) {
    struct stat st;
    if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return false;
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DriveRoot(letter - 'A') = directory;
    CurrentParts(letter - 'A').clear();
    return true;
}

void HostResetDrives() {
    for (int d = 0; d < 26; d++) {
        DriveRoot(d).clear();
        CurrentParts(d).clear();
    }
    CurrentDrive() = 2;
    PathSet = false;
    PathValue.clear();
    HostSetKeys("");
}

char HostFirstDrive() {
    for (int d = 0; d < 26; d++)
        if (!DriveRoot(d).empty()) return (char)('A' + d);
    return 0;
}

bool HostSetCurrentDirectory(const std::string& dosPath) {
    DosName name;
    if (dosPath.size() < 3 || dosPath[1] != ':' || (dosPath[2] != '\\' && dosPath[2] != '/'))
        return false;
    if (ParseDosName(dosPath.c_str(), false, &name)) return false;
    if (!name.Parts.empty()) {
        HostEntry entry;
        std::string dir;
        if (FindDosEntry(name, &entry, &dir) || !entry.IsDirectory) return false;
    }
    CurrentDrive() = name.Drive;
    CurrentParts(name.Drive) = name.Parts;
    return true;
}

void HostSetPathVariable(const std::string& value, bool isSet) {
    PathValue = value;
    PathSet = isSet && !value.empty();
}

// Upper-cases ASCII letters.
static std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

bool HostPathFromAutoexec(std::string* value) {
    if (DriveRoot(2).empty()) return false;
    HostEntry entry;
    std::string dir;
    DosName name;
    name.Drive = 2;
    name.Parts = {"AUTOEXEC.BAT"};
    if (FindDosEntry(name, &entry, &dir)) return false;
    std::ifstream in(entry.HostPath, std::ios::binary);
    std::string line;
    bool found = false;
    std::string path;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        size_t at = line.find_first_not_of(" \t@");
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at);
        std::string upper = UpperAscii(rest);
        std::string next;
        bool command = false;  // the PATH command stores its value in capitals, SET as written
        if (upper.compare(0, 9, "SET PATH=") == 0) {
            next = rest.substr(9);
        } else if (upper.compare(0, 4, "PATH") == 0 && rest.size() > 4 &&
                   (rest[4] == ' ' || rest[4] == '=' || rest[4] == '\t')) {
            next = rest.substr(5);
            size_t start = next.find_first_not_of(" \t=");
            next = start == std::string::npos ? "" : next.substr(start);
            command = true;
        } else {
            continue;
        }
        // %PATH% stands for the value set so far.
        std::string expanded;
        for (size_t i = 0; i < next.size(); i++) {
            if (UpperAscii(next.substr(i, 6)) == "%PATH%") {
                expanded += path;
                i += 5;
            } else {
                expanded += next[i];
            }
        }
        path = command ? UpperAscii(expanded) : expanded;
        found = true;
    }
    if (found) *value = path;
    return found;
}

void HostSetDosVersion(uint8_t major, uint8_t minor) {
    VersionMajor = major;
    VersionMinor = minor;
}

void HostSetProgramName(const std::string& name) { ProgramName = name; }

uint16_t DosVersion() { return (uint16_t)(VersionMajor | VersionMinor << 8); }

uint16_t DosOwnPath(char* out, uint16_t capacity) {
    char dir[DosNameCapacity];
    DosCurrentDirectory(dir);
    std::string path = dir;
    if (path.back() != '\\') path += '\\';
    return CopyOut(path + ProgramName, out, capacity);
}

uint16_t DosPathVariable(char* out, uint16_t capacity) {
    return CopyOut(PathSet ? PathValue : std::string(), out, capacity);
}

void DosCurrentDirectory(char out[DosNameCapacity]) {
    DosName name;
    name.Drive = CurrentDrive();
    name.Parts = CurrentParts(name.Drive);
    CopyOut(FullDosPath(name), out, DosNameCapacity);
}

uint16_t DosExpandPath(const char* text, char out[DosNameCapacity]) {
    DosName name;
    uint16_t error = ParseDosName(text, false, &name);
    if (error) {
        out[0] = 0;
        return error;
    }
    CopyOut(FullDosPath(name), out, DosNameCapacity);
    return 0;
}

// The host edition takes its settings as options: the DOS command tail is empty.
uint16_t DosCommandTail(char* out, uint16_t capacity) { return CopyOut(std::string(), out, capacity); }

// Ctrl-Break is left to the host's own signal handling for now: nothing is held.
void DosHoldBreak(bool) {}
bool DosTakeBreak() { return false; }

void DosExit(uint8_t code) {
    std::fflush(stdout);
    std::exit(code);
}
