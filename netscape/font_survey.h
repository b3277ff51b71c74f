// font_survey.h: which fonts Netscape uses, from [INTL] font0=.
#ifndef QORVAL_FONT_SURVEY_H
#define QORVAL_FONT_SURVEY_H

#include <stdint.h>

#include "text/ini_section.h"
#include "text/text_file.h"

// The section of NETSCAPE.INI whose font0= entry names the browser's fonts.
const char IntlSection[] = "INTL";

// Judges the font0= entry of the first [INTL] section of NETSCAPE.INI (`netscapeIni`,
// open at NetscapeIniPath) and sets NetscapeChangeDue unless the Euro faces are set
// up already. Without `passed` the file is read again from its start; with it, on
// from where it is or back at the first [INTL] header, where an earlier search of
// this reading passed one (`passed`, for IntlSection).
void SurveyNetscapeFonts(TextFile& netscapeIni, PassedSection* passed = nullptr);

// How often `text` occurs in `line`, without regard to case, counting matches
// that do not overlap, from left to right.
int16_t CountOccurrences(const ShortText& line, const char* text);

#endif
