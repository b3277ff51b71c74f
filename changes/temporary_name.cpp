// temporary_name.cpp: free names for temporary files and renamed-aside copies.
#include "changes/temporary_name.h"

#include "changes/new_directory.h"
#include "platform/platform.h"
#include "text/run_error.h"

const int16_t NumberedNames = 100;

ShortText DirectoryPart(const ShortText& path) {
    ShortText directory = path;
    int16_t keep = LastPosition(path, '\\');
    if (keep < 2 && path.Length >= 2 && path.Chars[1] == ':') keep = 2;  // C:NAME
    directory.Length = (uint8_t)keep;
    return directory;
}

bool NameIsFree(const ShortText& name, const char* place) {
    if (IsKnownFree(name)) return true;
    uint8_t attr;
    uint16_t error = DosGetAttributes(AsDosName(name).Chars, &attr);
    if (error == DosErrorFileNotFound) return true;
    if (error) RunTimeError(error, place);
    return false;
}

ShortText FreeTemporaryName(const ShortText& directory) {
    ShortText name = directory;
    AppendChars(name, "QORVAL.$$$");
    if (NameIsFree(name, "FreeTemporaryName")) return name;
    for (int16_t n = 0; n < NumberedNames; n++) {
        name = directory;
        AppendChars(name, "QORVAL.$");
        AppendText(name, ZeroPadded(n, 2));
        if (NameIsFree(name, "FreeTemporaryName")) return name;
    }
    RunTimeError(DosErrorFileExists, "FreeTemporaryName");
}
