// file_replace.cpp: the temporary file of a rewrite and the replace step.
#include "text/file_replace.h"

#include "platform/platform.h"
#include "text/run_error.h"

// The temporary file of a rewrite: QORVAL.$$$ in the target's directory.
static ShortText TemporaryNameFor(const ShortText& target) {
    ShortText directory = target;
    int16_t keep = LastPosition(target, '\\');
    if (keep < 2 && target.Length >= 2 && target.Chars[1] == ':') keep = 2;  // C:NAME
    directory.Length = (uint8_t)keep;
    AppendChars(directory, "QORVAL.$$$");
    return directory;
}

void BeginRewrite(TextFile& file, const ShortText& target) {
    CheckPendingError();
    uint16_t handle;
    uint16_t error = DosOpenForWriting(AsDosName(target).Chars, &handle);
    if (error) RunTimeError(error, "OpenTextFile");
    DosClose(handle);
    ShortText temporary = TemporaryNameFor(target);
    CreateTextFile(file, temporary);
    RegisterTemporaryFile(file.Handle, AsDosName(temporary).Chars);
}

void FinishRewrite(TextFile& file, const ShortText& target) {
    CloseTextFile(file);
    TemporaryFileClosed();
    DosNameChars targetName = AsDosName(target), temporaryName = AsDosName(TemporaryNameFor(target));
    uint16_t error = DosDelete(targetName.Chars);
    if (error) RunTimeError(error, "ReplaceFile");
    // From here the temporary file holds the only new copy: keep it on a failure.
    ForgetTemporaryFile();
    error = DosRename(temporaryName.Chars, targetName.Chars);
    if (error) RunTimeError(error, "ReplaceFile");
}
