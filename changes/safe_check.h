// safe_check.h: what the safe write and the removals would refuse, looked at before
// the first change of a run, so that a refusal the disk can be known to give
// (a read-only or directory entry where a file must be written or deleted, a
// directory without the free temporary names a write needs) ends the run with
// nothing changed, instead of half way. Each refusal says which file and why in one
// line ("..., so nothing is changed") and ends the run with DOS's error for it at
// CheckChanges. A refusal that shows only when writing (a write-protected disk)
// still ends the run at the change itself.
//
// What the check of a file written through a free name learns (whether it is
// there, its attributes, the free temporary names beside it) is kept for its
// write, which then looks no more: nothing but the run changes the disk, and
// every write gives back the temporary names it took.
#ifndef QORVAL_SAFE_CHECK_H
#define QORVAL_SAFE_CHECK_H

#include "changes/safe_write.h"
#include "text/short_text.h"

// The file `target` can be written by `rule`: an entry of that name, if any, is a
// file that is not read-only (NewName: there is none), and its directory, when it
// exists, has the free temporary names the write and its replace take. A target in
// a directory that is not there yet is not looked at. The target of NewName and
// ReplaceExisting must live until the run ends (a program-wide value): its check
// is kept for its write.
void CheckSafeFile(const ShortText& target, SafeWriteRule rule);

// `name`, a target of the rule NewName that lives until the run ends, was found
// free by a look just now: its check needs no look of its own.
void NoteTargetFree(const ShortText& name);

// The file `path`, which the run deletes, is not read-only.
void CheckRemovableFile(const ShortText& path);

// `path`, where the run makes or uses a directory, is a directory or nothing. A
// directory that is not there is known so until the run makes it (new_directory.h):
// `path` must live until the run ends.
void CheckDirectoryPlace(const ShortText& path);

// What the check of a target learned, for its write.
struct TargetCheck {
    bool Exists;        // an entry has the name (a file that is not read-only)
    uint8_t Attr;       // its attributes
    uint8_t FreeCount;  // the first free temporary names beside it, found in order
    int8_t Free[2];     // their numbers (temporary_name.h)
};

// A new run: no target checked.
void ForgetTargetChecks();

// The check kept for `target` (the same program-wide value), taken: a write uses
// what its check learned once. Null when there is none. It stays there until the
// next run.
const TargetCheck* TakeTargetCheck(const ShortText& target);

#endif
