// intl_restore.h: what an installation did to NETSCAPE.INI's [INTL] bodies, found
// and taken back. With the installation's record: the lines it names go (the
// pair's Font0= line, the Font1= line, a later run's comments of them) and the
// comments it names become entries again. Without one: every line the installer
// writes goes, and every comment of the installer's form (";" directly followed by
// an entry) in a file that holds them becomes an entry again. Either way an old
// entry stays a comment in a body where an entry of the user's has its key (the
// user has put their own in its place), and every other line stays as it is.
#ifndef QORVAL_INTL_RESTORE_H
#define QORVAL_INTL_RESTORE_H

#include "text/short_text.h"
#include "text/text_file.h"

// Reads NETSCAPE.INI (`netscapeIni`, opened for checking at its start; the record,
// if any, read already) for what the rewrite will take out and bring back. Sets
// NetscapeChangeDue when there is any.
void FindNetscapeRemovals(TextFile& netscapeIni);

// The faces of the old font0= entry the browser gets back (its proportional and
// its fixed face); empty when none comes back.
ShortText OldProportionalFace();
ShortText OldFixedFace();

// The plan's line for the old entries that stay comments, when there are any.
void AnnounceKeptEntries();

// What would refuse the rewrite of NETSCAPE.INI, before any change.
void CheckNetscapeRemovals();

// NETSCAPE.INI saved under NetscapeBackupName and rewritten without the
// installer's lines; it must be as FindNetscapeRemovals read it.
void RestoreNetscapeFonts();

#endif
