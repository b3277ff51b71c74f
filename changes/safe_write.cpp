// safe_write.cpp: writing a file under a free name, checking it, and giving it its
// name; the clean-up of an unfinished file at a runtime error.
#include "changes/safe_write.h"

#include "changes/new_directory.h"
#include "changes/read_back.h"
#include "changes/safe_check.h"
#include "changes/temporary_name.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/run_error.h"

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
    DosDelete(AsDosName(Current.Written).Chars, 0);  // the run made it, with normal attributes
}

void StartSafeWrites() {
    Writing = HandleOpen = false;
    ReleaseTextBlock(&Current);
    ForgetMadeDirectory();
    ForgetTargetChecks();
    SetRunErrorCleanUp(RemoveUnfinishedFile);
}

// True when an entry named `target` exists, which must be a file the run may
// replace (its attributes in `attr`); false when the name is free. The check's
// answer stands for a look.
static bool EntryExists(const ShortText& target, const TargetCheck* check, const char* place,
                        uint8_t* attr) {
    uint16_t error = 0;
    if (check) {
        *attr = check->Attr;
        if (!check->Exists) return false;
    } else {
        if (IsKnownAbsent(target)) return false;
        error = DosGetAttributes(AsDosName(target).Chars, attr);
    }
    if (error == DosErrorFileNotFound) return false;
    if (error) RunTimeError(error, place);
    if (*attr & (DosAttrReadOnly | DosAttrDirectory)) RunTimeError(DosErrorAccessDenied, place);
    return true;
}

// The first free temporary name beside `target` after number `after`; none free
// ends the run (DOS's "file exists", 80).
static int8_t FreeTemporaryBeside(const ShortText& target, int8_t after) {
    int8_t number = FreeTemporaryAfter(target, after, "FreeTemporaryName");
    if (number == BeforeTemporaries) RunTimeError(DosErrorFileExists, "FreeTemporaryName");
    return number;
}

SafeFile& BeginSafeFile(const ShortText& target, SafeWriteRule rule, const char* openPlace,
                        const char* place) {
    if (Writing) RunTimeError(DosErrorTooManyOpenFiles, openPlace);
    Block = TakeTextBlock(&Current, openPlace);
    SafeFile& file = Current;
    file.Target = &target;
    file.Place = place;
    file.Held = file.Staged = 0;
    file.Copied = file.Spilled = file.CheckedByWriter = false;
    file.Digesting = rule == SafeWriteRule::NewName;
    StartDigest(file.Sent);
    const TargetCheck* check = rule == SafeWriteRule::InPlaceWhenNew ? nullptr : TakeTargetCheck(target);
    uint8_t attr = 0;
    file.Replaces = EntryExists(target, check, openPlace, &attr);
    file.KeptAttr = file.Replaces ? (uint8_t)(attr & (DosAttrHidden | DosAttrSystem)) : 0;
    if (rule == SafeWriteRule::ReplaceExisting && !file.Replaces)
        RunTimeError(DosErrorFileNotFound, openPlace);
    if (rule == SafeWriteRule::NewName && file.Replaces) RunTimeError(DosErrorAccessDenied, openPlace);
    bool inPlace = rule == SafeWriteRule::InPlaceWhenNew && !file.Replaces;
    uint8_t known = check ? check->FreeCount : 0;
    file.WrittenNumber = inPlace     ? BeforeTemporaries
                         : known > 0 ? check->Free[0]
                                     : FreeTemporaryBeside(target, BeforeTemporaries);
    file.Aside = known > 1 ? check->Free[1] : BeforeTemporaries;
    file.Written = inPlace ? target : TemporaryName(target, file.WrittenNumber);
    NoteFileBegun(file.Written);
    NoteFileBegun(target);
    uint16_t error = DosCreateNew(AsDosName(file.Written).Chars, &file.Handle);
    if (error) RunTimeError(error, openPlace);
    Writing = HandleOpen = true;
    return file;
}

// Ends the run with `error` at `place`, unless it is 0.
static void EndOnError(uint16_t error, const char* place) {
    if (error) RunTimeError(error, place);
}

void CheckSafeFileYourself(SafeFile& file) {
    file.CheckedByWriter = true;
    file.Digesting = false;
}

// The write block to the file. When more is to follow, the file is longer than
// the block can hold, and from then on every byte goes into its digest (unless
// its writer checks it).
static void WriteOutBlock(SafeFile& file, bool moreToFollow) {
    if (moreToFollow && !file.Spilled) {
        if (!file.Digesting && !file.CheckedByWriter) AddBlockToDigest(file.Sent, WriteBlock, file.Staged);
        file.Spilled = true;
        file.Digesting = !file.CheckedByWriter;
    }
    uint16_t done;
    EndOnError(DosWriteFromBlock(file.Handle, WriteBlock, file.Staged, &done), file.Place);
    if (done != file.Staged) RunTimeError(DosErrorDiskWrite, file.Place);
    file.Staged = 0;
}

// Bytes into the write block, which is written out whenever it is full.
static void PutBytes(SafeFile& file, const uint8_t* bytes, uint16_t count) {
    uint16_t size = DosBlockSize();
    while (count > 0) {
        if (file.Staged == size) WriteOutBlock(file, true);
        uint16_t room = (uint16_t)(size - file.Staged);
        uint16_t n = count < room ? count : room;
        if (file.Digesting) AddToDigest(file.Sent, bytes, n);
        DosPutIntoBlock(WriteBlock, file.Staged, bytes, n);
        file.Staged = (uint16_t)(file.Staged + n);
        bytes += n;
        count = (uint16_t)(count - n);
    }
}

static void PutHeld(SafeFile& file) {
    if (file.Held == 0) return;
    uint16_t held = file.Held;
    file.Held = 0;
    PutBytes(file, Block, held);
}

// The bytes that do not fit in what is left of the text block: it is filled, put
// into the write block whole, and filled again.
static void WriteSafeBytesOn(SafeFile& file, const uint8_t* bytes, uint16_t count) {
    while (count > 0) {
        if (file.Held == TextBlockSize) PutHeld(file);
        uint16_t room = (uint16_t)(TextBlockSize - file.Held);
        uint16_t n = count < room ? count : room;
        __builtin_memcpy(Block + file.Held, bytes, n);
        file.Held = (uint16_t)(file.Held + n);
        bytes += n;
        count = (uint16_t)(count - n);
    }
}

// Most writes are short and fit in what is left of the text block.
void WriteSafeBytes(SafeFile& file, const uint8_t* bytes, uint16_t count) {
    uint16_t held = file.Held;
    if (count <= TextBlockSize - held) {
        __builtin_memcpy(Block + held, bytes, count);
        file.Held = (uint16_t)(held + count);
        return;
    }
    WriteSafeBytesOn(file, bytes, count);
}

uint8_t* SafeBytesRoom(SafeFile& file, uint16_t* room) {
    if (file.Held == TextBlockSize) PutHeld(file);
    *room = (uint16_t)(TextBlockSize - file.Held);
    return Block + file.Held;
}

void PutSafeBytesMade(SafeFile& file, uint16_t count) { file.Held = (uint16_t)(file.Held + count); }

void CopyIntoSafeFile(SafeFile& file, const ShortText& source, uint32_t listedSize) {
    PutHeld(file);
    if (file.Staged) WriteOutBlock(file, false);
    uint16_t in, done, written;
    EndOnError(DosOpenForReading(AsDosName(source).Chars, &in), file.Place);
    uint16_t blockSize = DosBlockSize(), blocks = 0, held = 0;
    uint32_t copied = 0;
    do {
        EndOnError(DosReadIntoBlock(in, WriteBlock, blockSize, &done), file.Place);
        if (done == 0) break;
        blocks++;
        held = done;
        copied += done;
        EndOnError(DosWriteFromBlock(file.Handle, WriteBlock, done, &written), file.Place);
        if (written != done) RunTimeError(DosErrorDiskWrite, file.Place);
    } while (done == blockSize);
    EndOnError(DosClose(in), file.Place);
    if (copied != listedSize) RunTimeError(DosErrorDiskRead, file.Place);
    file.Copied = true;
    file.Source = &source;
    file.SourceHeld = blocks <= 1 ? held : NotHeldInWriteBlock;
}

// Ends the run at the replace, the new content kept: one line on where the old and
// the new content of the target are, then the runtime error.
[[noreturn]] static void ReplaceFailed(uint16_t error, const SafeFile& file,
                                       const ShortText& oldPlace, const ShortText& newPlace) {
    Writing = false;
    EndLine();
    WriteText(*file.Target);
    WriteChars(": old text in ");
    WriteText(oldPlace);
    WriteChars(", new text in ");
    WriteText(newPlace);
    EndLine();
    RunTimeError(error, "ReplaceFile");
}

// The old file renamed aside (to the free name its check found, else to the
// first free one after the new file's own), the new one renamed in (with the old
// one's hidden and system bits), the aside copy deleted; if the second rename fails
// the old file is renamed back.
static void ReplaceTarget(const SafeFile& file) {
    const ShortText& target = *file.Target;
    ShortText aside = TemporaryName(
        target, file.Aside != BeforeTemporaries ? file.Aside : FreeTemporaryBeside(target, file.WrittenNumber));
    NoteFileBegun(aside);
    DosNameChars targetName = AsDosName(target), written = AsDosName(file.Written),
                 asideName = AsDosName(aside);
    // The new file takes the old one's owner, group and mode first, where the
    // system keeps them (a host folder): a refusal leaves the old file as it is.
    EndOnError(DosKeepOwnership(targetName.Chars, written.Chars), "ReplaceFile");
    // Between here and the delete both contents exist under the names the line of
    // ReplaceFailed gives.
    uint16_t error = DosRename(targetName.Chars, asideName.Chars);
    if (error) ReplaceFailed(error, file, target, file.Written);
    error = DosRename(written.Chars, targetName.Chars);
    if (error) {
        if (DosRename(asideName.Chars, targetName.Chars) == 0) ReplaceFailed(error, file, target, file.Written);
        ReplaceFailed(error, file, aside, file.Written);
    }
    if (file.KeptAttr) {
        error = DosSetAttributes(targetName.Chars, (uint8_t)(file.KeptAttr | DosAttrArchive));
        if (error) ReplaceFailed(error, file, aside, target);
    }
    // The old file, neither read-only nor a directory, as its look found it.
    error = DosDelete(asideName.Chars, file.KeptAttr);
    if (error) ReplaceFailed(error, file, aside, target);
}

// A file of up to one block is still in the write block after its one write, and
// is compared with it; a longer one with the digest of what was sent. A difference
// is a disk write error (101): the disk did not keep what it took.
void CompleteSafeFile(SafeFile& file) {
    PutHeld(file);
    uint16_t whole = file.Staged;
    if (file.Staged) WriteOutBlock(file, false);
    ReleaseTextBlock(&Current);
    if (!DosCloseCommits()) EndOnError(DosCommit(file.Handle), file.Place);
    HandleOpen = false;
    EndOnError(DosClose(file.Handle), file.Place);
    if (file.Spilled && file.CheckedByWriter) return;  // its writer reads it back
    DosNameChars written = AsDosName(file.Written);
    uint16_t error = 0;
    ReadBack found = file.Copied    ? ReadBackCopy(AsDosName(*file.Source).Chars, written.Chars,
                                                   file.SourceHeld, &error)
                     : file.Spilled ? ReadBackLike(written.Chars, nullptr, file.Sent, &error)
                                    : ReadBackCopy(nullptr, written.Chars, whole, &error);
    EndOnError(error, file.Place);
    if (found == ReadBack::Differs) RunTimeError(DosErrorDiskWrite, file.Place);
}

void PlaceSafeFile(SafeFile& file) {
    if (!SameText(file.Written, *file.Target)) {
        if (file.Replaces)
            ReplaceTarget(file);
        else
            EndOnError(DosRename(AsDosName(file.Written).Chars, AsDosName(*file.Target).Chars), file.Place);
    }
    Writing = false;
}

void FinishSafeFile(SafeFile& file) {
    CompleteSafeFile(file);
    PlaceSafeFile(file);
}
