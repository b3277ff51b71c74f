// safe_write.h: the one way the run writes a file. A file is written, committed
// and read back before it counts, and until then no name the user relies on holds
// a part of it:
// - under a free temporary name beside its target (QORVAL.$$$, QORVAL.$nn), which
//   takes the target's name only once the file is whole, whenever an entry of the
//   target's name exists already or a part of the file under that name would
//   mislead (backups, INI rewrites, a .TTF or .FOT that is there already); a
//   backup's name must be free, and an older backup is never replaced;
// - straight under its own name only when its rule allows it and no entry has the
//   name (a new .TTF or .FOT: nothing names it yet).
// An existing target is never opened or emptied: the new file takes its place by
// the replace (the old file renamed aside to another free name, the new one renamed
// in, the aside copy deleted), so a target that is a second name of another file
// loses nothing of that file. A failure before the replace removes what was
// written; a failure at the replace says in one line where the old and the new
// content are. Every failure ends the run with its runtime error. One file is
// written at a time.
//
// The bytes gather in a text block and then in the write block (file_blocks.h),
// which is written out when it is full and at the end: a file of up to a block is
// one write, and is read back against the write block byte for byte; a longer one
// against the digest of its bytes.
#ifndef QORVAL_SAFE_WRITE_H
#define QORVAL_SAFE_WRITE_H

#include <stdint.h>

#include "text/digest.h"
#include "text/file_blocks.h"
#include "text/short_text.h"

enum class SafeWriteRule : uint8_t {
    InPlaceWhenNew,    // straight under its name when no entry has it, else through a free name
    NewName,           // through a free name, to a name no entry has (a backup): an
                       // entry of that name is refused (5), never replaced
    ReplaceExisting,   // through a free name, in place of an existing file (an INI rewrite)
};

struct SafeFile {
    const ShortText* Target;  // the name the file is to have (the caller's, there until
                              // the file is finished)
    ShortText Written;     // the name its bytes go to: Target, or a free name beside it
    int8_t WrittenNumber;  // the temporary name Written is (temporary_name.h), unless
                           // it is Target
    int8_t Aside;          // with Replaces: the temporary name the old file is renamed
                           // to, as its check found it, or BeforeTemporaries: the first
                           // free one after Written
    bool Replaces;         // an entry named Target exists: the new file takes its place
    uint8_t KeptAttr;      // its hidden and system bits, which the new file gets
    const char* Place;     // where a failure while writing is reported
    uint16_t Handle;
    uint16_t Held;         // bytes given to WriteSafeBytes, still in the text block
    uint16_t Staged;       // bytes in the write block, not yet written to the file
    bool Spilled;          // the write block was written out before the file's end
    bool Digesting;        // Sent takes every byte: a backup's (the rule NewName), whose
                           // digest the rewrite checks, or a file that Spilled
    Digest Sent;           // with Digesting: every byte written from the program's data
    bool CheckedByWriter;  // its writer sums what it sends and reads it back (CheckSafeFileYourself)
    bool Copied;           // written whole by CopyIntoSafeFile, from Source
    const ShortText* Source;  // the caller's name of the source, there until the file is complete
    uint16_t SourceHeld;   // the source's bytes still in the write block, or none
};

// A new run: no file is being written; a runtime error removes an unfinished one.
void StartSafeWrites();

// Starts the file `target` by its rule; `target` must last until the file is
// finished. What the check of the target found (safe_check.h) is taken as it is;
// else the target and the temporary names are looked at. A failure to look at or
// make the file (a read-only or directory entry of that name is access denied, 5)
// is reported at `openPlace`; every later failure at `place`.
SafeFile& BeginSafeFile(const ShortText& target, SafeWriteRule rule, const char* openPlace,
                        const char* place);
void WriteSafeBytes(SafeFile& file, const uint8_t* bytes, uint16_t count);
// For a writer that makes its bytes in place: the room left in the file's text
// block (`*room` bytes at the place returned), and then the bytes made there.
uint8_t* SafeBytesRoom(SafeFile& file, uint16_t* room);
void PutSafeBytesMade(SafeFile& file, uint16_t count);
// The whole of the file `source`, byte for byte, through the write block. A file is
// written either from the program's data or by one copy. `source` must hold
// `listedSize` bytes, as its directory listing gave them: a source that reads
// shorter (or longer) is a disk read error (100), before the file counts. `source`
// is read again by CompleteSafeFile, so it must last until then.
void CopyIntoSafeFile(SafeFile& file, const ShortText& source, uint32_t listedSize);
// For a writer that takes the check of a file longer than the write block upon
// itself, because it can check it cheaper (against a source whose bytes the file
// holds, by sums it takes where they are the source's): the safe write then sums
// none of the bytes it sends, and CompleteSafeFile reads back only a file the write
// block holds whole; the writer reads back a longer one before PlaceSafeFile.
void CheckSafeFileYourself(SafeFile& file);
// Writes out what is held, commits and closes the file, reads it back, and gives
// it its name: CompleteSafeFile, then PlaceSafeFile.
void FinishSafeFile(SafeFile& file);
// The two halves, for a caller that looks at its sources between them: the file
// complete and checked under the name it was written as; then under its own name.
void CompleteSafeFile(SafeFile& file);
void PlaceSafeFile(SafeFile& file);

#endif
