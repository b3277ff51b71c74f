// dos_names.h: DOS names on the host: the drive table (drives mapped to directories,
// the current directory of each drive), 8.3 names matched without regard to case,
// and the lookup of the entry a name stands for.
#ifndef QORVAL_DOS_NAMES_H
#define QORVAL_DOS_NAMES_H

#include <stdint.h>

#include <string>
#include <vector>

// ASCII a to z in upper case, every other byte as it is (DOS folds no other letters).
char UpperAscii(char c);
std::string UpperAscii(std::string text);

// A DOS name taken apart: its drive (0 = A) and its components from the root,
// each in upper case and cut to 8.3 as DOS does.
struct DosName {
    int Drive = 0;
    std::vector<std::string> Parts;
};

// The drive table. A drive is mapped to a host directory; its current directory
// starts at its root.
void MapDrive(int drive, const std::string& hostDirectory);
// Forgets every drive; the current drive is C: again.
void ForgetDrives();
// The first mapped drive, -1 when none is.
int FirstMappedDrive();
// The current drive with its current directory.
DosName CurrentDirectory();
// Makes a directory the current drive and its current directory.
void ChangeDirectory(const DosName& directory);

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
// component must be an existing directory). Returns 0, 3, or 5 when a directory
// on the way cannot be read.
uint16_t HostDirectoryOf(const DosName& name, std::string* hostDirectory);

// The entries of a host directory that DOS can see: files and directories with
// valid 8.3 names, sorted by host name; symbolic links and other kinds of entry
// are not DOS entries. Returns 0, or 5 when the directory cannot be read (never
// an empty listing). The listing is read once and kept until ForgetListing; the
// sizes and times in it are those it was read with.
uint16_t ListDosEntries(const std::string& hostDirectory, const std::vector<HostEntry>** entries);
// Whether listings are kept (off: every call reads the directory afresh, for
// tests that change the drive folders behind the program's back).
void KeepDirectoryListings(bool keep);
// Drops the kept listing of a host directory and of every directory below it.
void ForgetListing(const std::string& hostDirectory);
void ForgetListings();
// Keeps a kept listing true to what the program itself did: it made the entry
// `dosForm` (so named on the host too) in a host directory, or removed one.
void NoteNewEntry(const std::string& hostDirectory, const std::string& dosForm);
void NoteGoneEntry(const std::string& hostDirectory, const std::string& dosForm);
// Reads a listed file's size and time afresh (the program may have written it).
void RefreshEntry(HostEntry* entry);

// What a DOS name stands for on the host.
struct DosLookup {
    bool Parsed = false;    // the name is well formed: Name holds it
    DosName Name;           // the name taken apart
    std::string Directory;  // host directory of its last component, when that exists
    HostEntry Entry;        // the entry, when it exists
    bool Free = false;      // the name is valid and its directory has no such entry
};

// Parses a DOS name (no wildcards) and finds its entry. Returns 0 when the entry
// exists; otherwise the DOS error code: 2 for a free name (`Free` set: an entry
// can be made under it) or a bad file name, 3 for a bad drive or directory and
// for the root itself, 5 when a directory on the way cannot be read.
uint16_t LookUpDosName(const char* name, DosLookup* out);

// True when a DOS file name matches a search pattern (both upper case 8.3).
bool MatchesPattern(const std::string& name, const std::string& pattern);

#endif
