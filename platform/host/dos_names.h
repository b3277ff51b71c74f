// dos_names.h: DOS's 8.3 naming rules, shared by both kinds of drive: names taken
// apart and cut to 8.3 as DOS does, letters compared without regard to case, the
// search pattern match and the full DOS path of a name.
#ifndef QORVAL_DOS_NAMES_H
#define QORVAL_DOS_NAMES_H

#include <stddef.h>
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

// Brings one component to its DOS form: upper case, name cut to 8 and extension
// to 3 characters; with `wildcards`, * and ? are allowed. False when it is no
// valid DOS name.
bool NormaliseComponent(const std::string& raw, bool wildcards, std::string* out);

// The characters a name may have after its drive ("C:"), as DOS (DOSBox) takes
// them: one of this length or longer is path not found.
const size_t DosPathTextLimit = 80;

// Parses a DOS name. A name without a drive is on the current drive, and one
// without a leading backslash starts at its drive's current directory (the drive
// table, drives.h). With `wildcards`, the last component may hold * and ?; a
// component longer than 8.3 is cut to 8.3 by every call alike. Returns 0 or the DOS
// error code (3 for a drive that is not mapped, a bad directory or a name of
// DosPathTextLimit characters or more, 2 for a bad file name).
uint16_t ParseDosName(const char* name, bool wildcards, DosName* out);

// The full DOS path of a parsed name, e.g. C:\FONTS\NTEXTMON.TTF.
std::string FullDosPath(const DosName& name);

// True when a DOS file name matches a search pattern (both upper case 8.3).
bool MatchesPattern(const std::string& name, const std::string& pattern);

#endif
