// intl_rewriter.h: NETSCAPE.INI's [INTL] set to the chosen Hebrew pair.
#ifndef QORVAL_INTL_REWRITER_H
#define QORVAL_INTL_REWRITER_H

#include "text/short_text.h"

// Saves NETSCAPE.INI under NetscapeBackupName and writes it anew for the chosen
// pair (NetscapeFontPair 1, 3 or 5): lines outside [INTL] unchanged; in each
// [INTL] body the old entries commented out and the pair's Font0= (and, as a rule,
// Font1=) added; an [INTL] appended when the file has none.
void InstallFontInNetscape();

// The Font0= entry of the pair whose first row is `pair` (1, 3 or 5): the
// Latin-1 charset, then the proportional and the fixed face, each as its Euro
// face with its size.
ShortText Font0Line(int16_t pair);

// The Font1= entry written with every pair: the Japanese face (in its Shift-JIS
// bytes) for the x-sjis charset.
ShortText Font1Line();

#endif
