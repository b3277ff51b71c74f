// safe_check.h: what the safe write and the removals would refuse, looked at before
// the first change of a run, so that a refusal the disk can be known to give
// (a read-only or directory entry where a file must be written or deleted, a
// directory without the free temporary names a write needs) ends the run with
// nothing changed, instead of half way. Each refusal says which file and why in one
// line ("..., so nothing is changed") and ends the run with DOS's error for it at
// CheckChanges. A refusal that shows only when writing (a write-protected disk)
// still ends the run at the change itself.
#ifndef QORVAL_SAFE_CHECK_H
#define QORVAL_SAFE_CHECK_H

#include "changes/safe_write.h"
#include "text/short_text.h"

// The file `target` can be written by `rule`: an entry of that name, if any, is a
// file that is not read-only (NewName: there is none), and its directory, when it
// exists, has the free temporary names the write and its replace take. A target in
// a directory that is not there yet is not looked at.
void CheckSafeFile(const ShortText& target, SafeWriteRule rule);

// The file `path`, which the run deletes, is not read-only.
void CheckRemovableFile(const ShortText& path);

// `path`, where the run makes or uses a directory, is a directory or nothing.
void CheckDirectoryPlace(const ShortText& path);

#endif
