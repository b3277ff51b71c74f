// intl_restore.h: what an installation did to NETSCAPE.INI's [INTL], found and
// taken back: a pair's Font0= line and the Font1= line as the installer writes
// them go, and the old entries it turned into ";" comments become entries again
// (the installer keeps no other comment lines in a section it treats).
#ifndef QORVAL_INTL_RESTORE_H
#define QORVAL_INTL_RESTORE_H

#include "changes/backup.h"
#include "text/short_text.h"
#include "text/text_file.h"

// Reads NETSCAPE.INI (`netscapeIni`, open at its start): which [INTL] bodies hold
// the installer's lines (each body ends where the installer's rewrite ends it).
// Sets NetscapeChangeDue when one does.
void FindNetscapeRemovals(TextFile& netscapeIni);

// The faces of the old font0= entry the installer commented out (its proportional
// and its fixed face), which the browser gets back; empty when there is none.
ShortText OldProportionalFace();
ShortText OldFixedFace();

// NETSCAPE.INI (saved already as `saved`) rewritten without the installer's lines.
void RestoreNetscapeFonts(const SavedFile& saved);

#endif
