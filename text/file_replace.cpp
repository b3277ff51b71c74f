// file_replace.cpp: the temporary file of a rewrite and the replace step.
#include "text/file_replace.h"

#include "platform/platform.h"
#include "text/console.h"
#include "text/run_error.h"
#include "text/temporary_name.h"
#include "text/write_check.h"

static ShortText Temporary;  // the new text's file during a rewrite

void BeginRewrite(TextFile& file, const ShortText& target) {
    CheckPendingError();
    uint16_t handle;
    uint16_t error = DosOpenForWriting(AsDosName(target).Chars, &handle);
    if (error) RunTimeError(error, "OpenTextFile");
    DosClose(handle);
    Temporary = FreeTemporaryName(DirectoryPart(target));
    CreateTextFile(file, Temporary);
    RegisterTemporaryFile(file.Handle, AsDosName(Temporary).Chars);
}

// Ends the run at the replace, the new text kept: one line on where the old and
// the new text of the target are, then the runtime error.
[[noreturn]] static void ReplaceFailed(uint16_t error, const ShortText& target,
                                       const ShortText& oldPlace, const ShortText& newPlace) {
    ForgetTemporaryFile();
    EndLine();
    WriteText(target);
    WriteChars(": old text in ");
    WriteText(oldPlace);
    WriteChars(", new text in ");
    WriteText(newPlace);
    EndLine();
    RunTimeError(error, "ReplaceFile");
}

void FinishRewrite(TextFile& file, const ShortText& target) {
    CloseTextFile(file);
    TemporaryFileClosed();
    DosNameChars temporaryName = AsDosName(Temporary);
    uint16_t error = CheckWrittenFile(temporaryName.Chars, file.Written, file.Block, TextBlockSize);
    if (error) RunTimeError(error, "RewriteFile");
    ShortText aside = FreeTemporaryName(DirectoryPart(target));
    DosNameChars targetName = AsDosName(target), asideName = AsDosName(aside);
    // Between here and the delete both texts exist under the names the line of
    // ReplaceFailed gives.
    error = DosRename(targetName.Chars, asideName.Chars);
    if (error) ReplaceFailed(error, target, target, Temporary);
    error = DosRename(temporaryName.Chars, targetName.Chars);
    if (error) {
        if (DosRename(asideName.Chars, targetName.Chars) == 0)
            ReplaceFailed(error, target, target, Temporary);
        ReplaceFailed(error, target, aside, Temporary);
    }
    error = DosDelete(asideName.Chars);
    if (error) ReplaceFailed(error, target, aside, target);
    ForgetTemporaryFile();
}
