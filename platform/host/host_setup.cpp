// host_setup.cpp: the set-up of the stand-in DOS by the host edition's entry and
// the tests: drives, current directory, PATH, version and program name.
#include "platform/host/host_setup.h"

#include <sys/stat.h>

#include "platform/host/dos_names.h"
#include "platform/host/handles.h"
#include "platform/host/host_settings.h"
#include "platform/host/image_files.h"
#include "platform/host/image_kind.h"

static uint8_t VersionMajor = 6, VersionMinor = 22;
static std::string ProgramName = "QORVAL.EXE";
static std::string PathValue;

bool HostMapDrive(char letter, const std::string& directory) {
    struct stat st;
    letter = UpperAscii(letter);
    if (letter < 'A' || letter > 'Z') return false;
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    MapDrive(letter - 'A', directory);
    return true;
}

bool HostNamesImage(const std::string& path) {
    std::string file;
    int partition;
    SplitPartitionSuffix(path, &file, &partition);
    struct stat st;
    return stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool HostMapImageDrive(char letter, const std::string& image, std::string* problem) {
    letter = UpperAscii(letter);
    if (letter < 'A' || letter > 'Z') {
        *problem = std::string("not a drive letter: ") + letter;
        return false;
    }
    std::string file;
    int partition;
    SplitPartitionSuffix(image, &file, &partition);
    ImageVolumePlace place;
    if (!LocateFatVolume(file, partition, &place, problem)) return false;
    if (!ImageMapDrive(letter - 'A', place, problem)) return false;
    MapDrive(letter - 'A', file);  // the drive table knows the drive; image_files its volume
    return true;
}

void HostResetDrives() {
    CloseEveryHandle();
    ImageForgetDrives();
    ForgetDrives();
    PathValue.clear();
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
    DosLookup found;
    uint16_t error = LookUpDosName(path.c_str(), &found);
    if (!found.Parsed) return false;
    if (DriveIsImage(found.Name.Drive)) {
        if (!ImageIsDirectory(found.Name)) return false;
    } else if (!found.Name.Parts.empty() && (error || !found.Entry.IsDirectory)) {
        return false;
    }
    ChangeDirectory(found.Name);
    return true;
}

void HostKeepListings(bool keep) { KeepDirectoryListings(keep); }

void HostSetPathVariable(const std::string& value, bool isSet) {
    PathValue = isSet ? value : std::string();
}

void HostSetDosVersion(uint8_t major, uint8_t minor) {
    VersionMajor = major;
    VersionMinor = minor;
}

void HostSetProgramName(const std::string& name) { ProgramName = name; }

uint16_t ReportedDosVersion() { return (uint16_t)(VersionMajor | VersionMinor << 8); }
std::string ReportedProgramName() { return ProgramName; }
std::string ReportedPathVariable() { return PathValue; }
