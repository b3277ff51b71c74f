// safe_write.cpp: writing a file under a free name, checking it, and giving it its
// name; the clean-up of an unfinished file at a runtime error.
#include "changes/safe_write.h"

#include "changes/read_back.h"
#include "changes/temporary_name.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/run_error.h"
#include "text/text_file.h"

// The bytes go to DOS a block at a time, from a block of the text files' pool,
// which the file holds from its start until its last write.
const uint16_t WriteBlockSize = TextBlockSize;

static SafeFile Current;
static uint8_t* Block;
// Current is being written (its Written name is the run's own until it is
// finished), and its handle is open.
static bool Writing, HandleOpen;

// At a runtime error: the unfinished file is closed and removed, so that no part
// of it stays behind.
static void RemoveUnfinishedFile() {
    if (!Writing) return;
    Writing = false;
    ReleaseTextBlock(&Current);
    if (HandleOpen) DosClose(Current.Handle);
    HandleOpen = false;
    DosDelete(AsDosName(Current.Written).Chars);
}

void StartSafeWrites() {
    Writing = HandleOpen = false;
    ReleaseTextBlock(&Current);
    SetRunErrorCleanUp(RemoveUnfinishedFile);
}

// True when an entry named `target` exists, which must be a file the run may
// replace (its attributes in `attr`); false when the name is free.
static bool EntryExists(const ShortText& target, const char* place, uint8_t* attr) {
    uint16_t error = DosGetAttributes(AsDosName(target).Chars, attr);
    if (error == DosErrorFileNotFound) return false;
    if (error) RunTimeError(error, place);
    if (*attr & (DosAttrReadOnly | DosAttrDirectory)) RunTimeError(DosErrorAccessDenied, place);
    return true;
}

SafeFile& BeginSafeFile(const ShortText& target, SafeWriteRule rule, const char* openPlace,
                        const char* place) {
    if (Writing) RunTimeError(ErrorTooManyOpenFiles, openPlace);
    Block = TakeTextBlock(&Current, openPlace);
    SafeFile& file = Current;
    file.Target = target;
    file.Place = place;
    file.Held = 0;
    file.Copied = false;
    StartDigest(file.Sent);
    uint8_t attr = 0;
    file.Replaces = EntryExists(target, openPlace, &attr);
    file.KeptAttr = file.Replaces ? (uint8_t)(attr & (DosAttrHidden | DosAttrSystem)) : 0;
    if (rule == SafeWriteRule::ReplaceExisting && !file.Replaces)
        RunTimeError(DosErrorFileNotFound, openPlace);
    if (rule == SafeWriteRule::NewName && file.Replaces) RunTimeError(DosErrorAccessDenied, openPlace);
    bool inPlace = rule == SafeWriteRule::InPlaceWhenNew && !file.Replaces;
    file.Written = inPlace ? target : FreeTemporaryName(DirectoryPart(target));
    uint16_t error = DosCreate(AsDosName(file.Written).Chars, &file.Handle);
    if (error) RunTimeError(error, openPlace);
    Writing = HandleOpen = true;
    return file;
}

static void WriteOutHeld(SafeFile& file) {
    if (file.Held == 0) return;
    uint16_t done;
    uint16_t error = DosWrite(file.Handle, Block, file.Held, &done);
    if (error) RunTimeError(error, file.Place);
    if (done != file.Held) RunTimeError(ErrorDiskWrite, file.Place);
    AddToDigest(file.Sent, Block, file.Held);
    file.Held = 0;
}

// The bytes that do not fit in what is left of the block: a block at a time.
static void WriteSafeBytesOn(SafeFile& file, const uint8_t* bytes, uint16_t count) {
    while (count > 0) {
        if (file.Held == WriteBlockSize) WriteOutHeld(file);
        uint16_t room = (uint16_t)(WriteBlockSize - file.Held);
        uint16_t n = count < room ? count : room;
        __builtin_memcpy(Block + file.Held, bytes, n);
        file.Held = (uint16_t)(file.Held + n);
        bytes += n;
        count = (uint16_t)(count - n);
    }
}

void WriteSafeBytes(SafeFile& file, const uint8_t* bytes, uint16_t count) {
    uint16_t held = file.Held;
    if (held < WriteBlockSize && count <= WriteBlockSize - held) {  // most writes: room in the block
        __builtin_memcpy(Block + held, bytes, count);
        file.Held = (uint16_t)(held + count);
        return;
    }
    WriteSafeBytesOn(file, bytes, count);
}

// Ends the run with `error` at `place`, unless it is 0.
static void EndOnError(uint16_t error, const char* place) {
    if (error) RunTimeError(error, place);
}

void CopyIntoSafeFile(SafeFile& file, const ShortText& source) {
    WriteOutHeld(file);
    uint16_t in, done, written;
    EndOnError(DosOpenForReading(AsDosName(source).Chars, &in), file.Place);
    uint16_t blockSize = DosCopyBufferSize(), blocks = 0, held = 0;
    do {
        EndOnError(DosReadCopyBuffer(in, blockSize, &done), file.Place);
        if (done == 0) break;
        blocks++;
        held = done;
        EndOnError(DosWriteCopyBuffer(file.Handle, done, &written), file.Place);
        if (written != done) RunTimeError(ErrorDiskWrite, file.Place);
    } while (done == blockSize);
    EndOnError(DosClose(in), file.Place);
    file.Copied = true;
    file.Source = &source;
    file.SourceHeld = blocks <= 1 ? held : NotHeldInCopyBuffer;
}

// Ends the run at the replace, the new content kept: one line on where the old and
// the new content of the target are, then the runtime error.
[[noreturn]] static void ReplaceFailed(uint16_t error, const SafeFile& file,
                                       const ShortText& oldPlace, const ShortText& newPlace) {
    Writing = false;
    EndLine();
    WriteText(file.Target);
    WriteChars(": old text in ");
    WriteText(oldPlace);
    WriteChars(", new text in ");
    WriteText(newPlace);
    EndLine();
    RunTimeError(error, "ReplaceFile");
}

// The old file renamed aside, the new one renamed in (with the old one's hidden
// and system bits), the aside copy deleted; if the second rename fails the old
// file is renamed back.
static void ReplaceTarget(const SafeFile& file) {
    ShortText aside = FreeTemporaryName(DirectoryPart(file.Target));
    DosNameChars target = AsDosName(file.Target), written = AsDosName(file.Written),
                 asideName = AsDosName(aside);
    // The new file takes the old one's owner, group and mode first, where the
    // system keeps them (a host folder): a refusal leaves the old file as it is.
    EndOnError(DosKeepOwnership(target.Chars, written.Chars), "ReplaceFile");
    // Between here and the delete both contents exist under the names the line of
    // ReplaceFailed gives.
    uint16_t error = DosRename(target.Chars, asideName.Chars);
    if (error) ReplaceFailed(error, file, file.Target, file.Written);
    error = DosRename(written.Chars, target.Chars);
    if (error) {
        if (DosRename(asideName.Chars, target.Chars) == 0)
            ReplaceFailed(error, file, file.Target, file.Written);
        ReplaceFailed(error, file, aside, file.Written);
    }
    if (file.KeptAttr) {
        error = DosSetAttributes(target.Chars, (uint8_t)(file.KeptAttr | DosAttrArchive));
        if (error) ReplaceFailed(error, file, aside, file.Target);
    }
    error = DosDelete(asideName.Chars);
    if (error) ReplaceFailed(error, file, aside, file.Target);
}

void CompleteSafeFile(SafeFile& file) {
    WriteOutHeld(file);
    ReleaseTextBlock(&Current);
    if (!DosCloseCommits()) EndOnError(DosCommit(file.Handle), file.Place);
    HandleOpen = false;
    EndOnError(DosClose(file.Handle), file.Place);
    DosNameChars written = AsDosName(file.Written);
    uint16_t error = file.Copied
                         ? ReadBackCopy(AsDosName(*file.Source).Chars, written.Chars, file.SourceHeld)
                         : ReadBackSent(written.Chars, file.Sent);
    EndOnError(error, file.Place);
}

void PlaceSafeFile(SafeFile& file) {
    if (!SameText(file.Written, file.Target)) {
        if (file.Replaces)
            ReplaceTarget(file);
        else
            EndOnError(DosRename(AsDosName(file.Written).Chars, AsDosName(file.Target).Chars), file.Place);
    }
    Writing = false;
}

void FinishSafeFile(SafeFile& file) {
    CompleteSafeFile(file);
    PlaceSafeFile(file);
}
