// temporary_name.cpp: free names for temporary files and renamed-aside copies.
#include "changes/temporary_name.h"

#include "changes/new_directory.h"
#include "platform/platform.h"
#include "text/run_error.h"

static uint8_t DirectoryLength(const ShortText& path) {
    int16_t keep = LastPosition(path, '\\');
    if (keep < 2 && path.Length >= 2 && path.Chars[1] == ':') keep = 2;  // C:NAME
    return (uint8_t)keep;
}

ShortText DirectoryPart(const ShortText& path) {
    ShortText directory = path;
    directory.Length = DirectoryLength(path);
    return directory;
}

bool SameDirectoryPart(const ShortText& a, const ShortText& b) {
    uint8_t length = DirectoryLength(a);
    return length == DirectoryLength(b) && __builtin_memcmp(a.Chars, b.Chars, length) == 0;
}

bool NameIsFree(const ShortText& name, const char* place) {
    if (IsKnownAbsent(name)) return true;
    uint8_t attr;
    uint16_t error = DosGetAttributes(AsDosName(name).Chars, &attr);
    if (error == DosErrorFileNotFound) return true;
    if (error) RunTimeError(error, place);
    return false;
}

ShortText TemporaryName(const ShortText& path, int8_t number) {
    ShortText name = path;
    name.Length = DirectoryLength(path);
    uint8_t length = name.Length;
    AppendChars(name, "QORVAL.$$$");
    if (number != FirstTemporary && name.Length == length + 10) {
        name.Chars[name.Length - 2] = (uint8_t)('0' + number / 10);
        name.Chars[name.Length - 1] = (uint8_t)('0' + number % 10);
    }
    return name;
}

int8_t FreeTemporaryAfter(const ShortText& path, int8_t after, const char* place) {
    for (int8_t n = (int8_t)(after + 1); n <= LastTemporary; n++)
        if (NameIsFree(TemporaryName(path, n), place)) return n;
    return BeforeTemporaries;
}
