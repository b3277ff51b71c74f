// intl_rewriter.h: NETSCAPE.INI's [INTL] set to the chosen Hebrew pair.
#ifndef QORVAL_INTL_REWRITER_H
#define QORVAL_INTL_REWRITER_H

// Saves NETSCAPE.INI under its backup name and writes it anew: lines outside
// [INTL] unchanged; in each [INTL] body the old entries commented out and the
// pair's Font0= (and, as a rule, Font1=) added; an [INTL] appended when the
// file has none.
void InstallFontInNetscape();

#endif
