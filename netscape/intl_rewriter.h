// intl_rewriter.h: NETSCAPE.INI's [INTL] set to the chosen Hebrew pair, and the
// lines of the installation's record that name what the rewrite will change.
#ifndef QORVAL_INTL_REWRITER_H
#define QORVAL_INTL_REWRITER_H

#include "changes/safe_write.h"
#include "text/ini_section.h"
#include "text/short_text.h"

// The next line of NETSCAPE.INI and where it lies: the same [INTL] bodies for every
// reader and rewriter of NETSCAPE.INI. A body ends before the first line that holds
// "[" anywhere.
inline bool ReadIntlLine(TextFile& file, SectionWalk& walk, ShortText& line) {
    return ReadSectionLine(file, walk, line, "INTL", true);
}

// What would refuse the rewrite of NETSCAPE.INI, before any change.
void CheckNetscapeChanges();

// The record's lines of the rewrite to come, from NETSCAPE.INI as it is now: each
// old entry it will turn into a comment ("Commented=", or "Added=" for a line an
// earlier installation wrote, which RecordedIntlLines names), and the lines it adds.
void WriteIntlRecordLines(SafeFile& record);

// Saves NETSCAPE.INI under NetscapeBackupName and writes it anew for the chosen
// pair (NetscapeFontPair 1, 3 or 5): lines outside [INTL] unchanged; in each
// [INTL] body the old entries commented out and the pair's Font0= (and, as a rule,
// Font1=) added; an [INTL] appended when the file has none. NETSCAPE.INI must be
// as WriteIntlRecordLines read it.
void InstallFontInNetscape();

#endif
