// file_removal.cpp: deleting files and removing an emptied directory.
#include "changes/file_removal.h"

#include "platform/platform.h"
#include "text/file_location.h"
#include "text/run_error.h"

void RemoveFile(const ShortText& path, const char* place) {
    uint16_t error = DosDelete(AsDosName(path).Chars);
    if (error && !SaysAbsent(error)) RunTimeError(error, place);
    // Told "not there" of a file that is there after all, the delete has failed.
    if (error && IsFile(path, place)) RunTimeError(error, place);
}

bool RemoveDirectoryWhenEmpty(const ShortText& path, const char* place) {
    uint16_t error = DosRemoveDirectory(AsDosName(path).Chars);
    if (error == 0) return true;
    if (error == DosErrorAccessDenied || SaysAbsent(error)) return false;
    RunTimeError(error, place);
}
