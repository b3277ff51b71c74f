// dos_names.h: DOS names on the host: drives mapped to directories, 8.3 names
// matched without regard to case, the current directory of each drive.
#ifndef QORVAL_DOS_NAMES_H
#define QORVAL_DOS_NAMES_H

#include <stdint.h>

#include <string>
#include <vector>

// A DOS name taken apart: its drive (0 = A) and its components from the root,
// each in upper case and cut to 8.3 as DOS does.
struct DosName {
    int Drive = 0;
    std::vector<std::string> Parts;
};

// A directory entry of the host seen as DOS sees it.
struct HostEntry {
    std::string DosForm;   // 8.3 name in upper case
    std::string HostPath;  // path on the host
    bool IsDirectory = false;
    bool ReadOnly = false;
    uint32_t Size = 0;
    uint32_t Time = 0;  // packed DOS date and time
};

// Parses a DOS name. With `wildcards`, the last component may hold * and ?.
// Returns 0 or the DOS error code (3 for a bad drive or directory, 2 for a bad
// file name).
uint16_t ParseDosName(const char* name, bool wildcards, DosName* out);

// The full DOS path of a parsed name, e.g. C:\FONTS\NTEXTMON.TTF.
std::string FullDosPath(const DosName& name);

// The host directory that holds the last component of `name` (every earlier
// component must be an existing directory). Returns 0 or 3.
uint16_t HostDirectoryOf(const DosName& name, std::string* hostDirectory);

// The entries of a host directory that DOS can see (valid 8.3 names).
std::vector<HostEntry> DosVisibleEntries(const std::string& hostDirectory);

// Finds the entry of the last component; false when it does not exist.
// `hostDirectory` is set when the directory exists (even if the entry does not).
uint16_t FindDosEntry(const DosName& name, HostEntry* entry, std::string* hostDirectory);

// True when a DOS file name matches a search pattern (both upper case 8.3).
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The host directory of a drive and the current directory of each drive.
std::string& DriveRoot(int drive);
std::vector<std::string>& CurrentParts(int drive);
int& CurrentDrive();

#endif
