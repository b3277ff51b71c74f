// font_survey.h: which fonts Netscape uses, from [INTL] font0=.
#ifndef QORVAL_FONT_SURVEY_H
#define QORVAL_FONT_SURVEY_H

#include <stdint.h>

#include "text/text_file.h"

// Reads NETSCAPE.INI (`netscapeIni`, open at NetscapeIniPath) again from its
// start, judges the font0= entry of its first [INTL] section and sets
// NetscapeChangeDue unless the Euro faces are set up already.
void SurveyNetscapeFonts(TextFile& netscapeIni);

// How often `text` occurs in `line`, without regard to case, counting matches
// that do not overlap, from left to right.
int16_t CountOccurrences(const ShortText& line, const char* text);

#endif
