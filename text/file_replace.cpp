// file_replace.cpp: the temporary file of a rewrite and the replace step.
#include "text/file_replace.h"

#include "platform/platform.h"
#include "text/run_error.h"

static void DosName(const ShortText& name, char out[DosNameCapacity]) {
    CopyToChars(name, out, DosNameCapacity);
}

// The temporary file of a rewrite: QORVAL.$$$ in the target's directory.
static ShortText TemporaryNameFor(const ShortText& target) {
    ShortText directory = target;
    int16_t keep = 0;
    for (int16_t i = 1; i <= target.Length; i++)
        if (target.Chars[i - 1] == '\\' || (i == 2 && target.Chars[1] == ':')) keep = i;
    directory.Length = (uint8_t)keep;
    AppendChars(directory, "QORVAL.$$$");
    return directory;
}

void BeginRewrite(TextFile& file, const ShortText& target) {
    CheckPendingError();
    char dosName[DosNameCapacity];
    DosName(target, dosName);
    uint16_t handle;
    uint16_t error = DosOpenForWriting(dosName, &handle);
    if (error) RunTimeError(error, "OpenTextFile");
    DosClose(handle);
    ShortText temporary = TemporaryNameFor(target);
    CreateTextFile(file, temporary);
    DosName(temporary, dosName);
    RegisterTemporaryFile(file.Handle, dosName);
}

void FinishRewrite(TextFile& file, const ShortText& target) {
    CloseTextFile(file);
    TemporaryFileClosed();
    char targetName[DosNameCapacity], temporaryName[DosNameCapacity];
    DosName(target, targetName);
    DosName(TemporaryNameFor(target), temporaryName);
    uint16_t error = DosDelete(targetName);
    if (error) RunTimeError(error, "ReplaceFile");
    // From here the temporary file holds the only new copy: keep it on a failure.
    ForgetTemporaryFile();
    error = DosRename(temporaryName, targetName);
    if (error) RunTimeError(error, "ReplaceFile");
}
