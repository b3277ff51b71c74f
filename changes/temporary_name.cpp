// temporary_name.cpp: free names for temporary files and renamed-aside copies.
#include "changes/temporary_name.h"

#include "changes/new_directory.h"
#include "platform/platform.h"
#include "text/run_error.h"

ShortText DirectoryPart(const ShortText& path) {
    ShortText directory = path;
    int16_t keep = LastPosition(path, '\\');
    if (keep < 2 && path.Length >= 2 && path.Chars[1] == ':') keep = 2;  // C:NAME
    directory.Length = (uint8_t)keep;
    return directory;
}

bool NameIsFree(const ShortText& name, const char* place) {
    if (IsKnownAbsent(name)) return true;
    uint8_t attr;
    uint16_t error = DosGetAttributes(AsDosName(name).Chars, &attr);
    if (error == DosErrorFileNotFound) return true;
    if (error) RunTimeError(error, place);
    return false;
}

ShortText TemporaryName(const ShortText& directory, int8_t number) {
    ShortText name = directory;
    AppendChars(name, "QORVAL.$$$");
    if (number != FirstTemporary && name.Length == directory.Length + 10) {
        name.Chars[name.Length - 2] = (uint8_t)('0' + number / 10);
        name.Chars[name.Length - 1] = (uint8_t)('0' + number % 10);
    }
    return name;
}

int8_t FreeTemporaryAfter(const ShortText& directory, int8_t after, const char* place) {
    for (int8_t n = (int8_t)(after + 1); n <= LastTemporary; n++)
        if (NameIsFree(TemporaryName(directory, n), place)) return n;
    return BeforeTemporaries;
}
