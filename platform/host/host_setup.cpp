// host_setup.cpp: the set-up of the stand-in DOS by the host edition's entry and
// the tests: drives, current directory, PATH, version and program name.
#include "platform/host/host_setup.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/host/drives.h"
#include "platform/host/folder_drive.h"
#include "platform/host/host_settings.h"

static uint8_t VersionMajor = 6, VersionMinor = 22;
static std::string ProgramName = "QORVAL.EXE";
static std::string PathValue, PathOrigin, CommandTail;
static bool PathSet;

bool HostMapDrive(char letter, const std::string& directory, HostRefusal* refusal) {
    struct stat st;
    HostRefusal ignored;
    if (!refusal) refusal = &ignored;
    letter = UpperAscii(letter);
    if (letter < 'A' || letter > 'Z') {
        *refusal = {ExitUsage, std::string("not a drive letter: ") + letter};
        return false;
    }
    if (stat(directory.c_str(), &st) != 0) {
        *refusal = {ExitNoInput, "no such folder: " + directory + " (" + std::strerror(errno) + ")"};
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *refusal = {ExitDataUnusable, "not a folder: " + directory};
        return false;
    }
    MapFolderDrive(letter - 'A', directory);
    return true;
}

bool HostNamesImage(const std::string& path) { return NamesImage(path); }

bool HostMapImageDrive(char letter, const std::string& image, HostRefusal* refusal) {
    letter = UpperAscii(letter);
    if (letter < 'A' || letter > 'Z') {
        *refusal = {ExitUsage, std::string("not a drive letter: ") + letter};
        return false;
    }
    return MapImageDrive(letter - 'A', image, refusal);
}

bool HostDrivesUsable(HostRefusal* refusal) { return DrivesUsable(refusal); }

void HostResetDrives() {
    ForgetDrives();
    PathValue.clear();
    PathOrigin.clear();
    PathSet = false;
    CommandTail.clear();
    HostSetKeys("");
}

char HostFirstDrive() {
    int drive = FirstMappedDrive();
    return drive < 0 ? 0 : (char)('A' + drive);
}

bool HostSetCurrentDirectory(const std::string& dosPath) {
    std::string path = dosPath;
    if (path.size() < 2 || path[1] != ':') {
        char first = HostFirstDrive();
        if (!first) return false;
        path = std::string(1, first) + ":" + path;
    }
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    DosName name;
    if (ParseDosName(path.c_str(), false, &name) != 0 || !DriveOf(name).IsDirectory(name))
        return false;
    ChangeDirectory(name);
    return true;
}

void HostKeepListings(bool keep) { KeepFolderListings(keep); }

void HostSetPathVariable(const std::string& value, bool isSet, const std::string& origin) {
    PathValue = isSet ? value : std::string();
    PathSet = isSet;
    PathOrigin = origin;
}

void HostSetDosVersion(uint8_t major, uint8_t minor) {
    VersionMajor = major;
    VersionMinor = minor;
}

void HostSetProgramName(const std::string& name) { ProgramName = name; }

uint16_t ReportedDosVersion() { return (uint16_t)(VersionMajor | VersionMinor << 8); }
std::string ReportedProgramName() { return ProgramName; }
std::string ReportedPathVariable() { return PathValue; }
std::string ReportedCommandTail() { return CommandTail; }
void HostSetCommandTail(const std::string& tail) { CommandTail = tail; }
std::string PathDescription() {
    if (!PathSet) return "not set";
    return "\"" + PathValue + "\"" + (PathOrigin.empty() ? "" : ", " + PathOrigin);
}
