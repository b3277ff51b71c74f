// font_survey.cpp: the [INTL] font0= survey and its verdict.
#include "netscape/font_survey.h"

#include "model/catalogue.h"
#include "model/run_state.h"
#include "text/console.h"
#include "text/ini_section.h"

int16_t CountOccurrences(const ShortText& line, const char* text) {
    ShortText pattern = TextOf(text);
    int16_t count = 0, from = 1;
    while (from <= line.Length) {
        int16_t at = FindTextFrom(pattern, line, from);
        if (at == 0) break;
        count++;
        from = (int16_t)(at + pattern.Length);
    }
    return count;
}

// "Found  " label " .. ", then "installed OK" for two or more Euro faces, else
// "Euro is not used" (and the change becomes due).
static void ReportNetscapeFonts(const char* label, int16_t euroCount) {
    WriteChars("Found  ");
    WriteChars(label);
    WriteChars(" .. ");
    if (euroCount >= 2) {
        WriteLine("installed OK");
    } else {
        NetscapeChangeDue = true;
        WriteLine("Euro is not used");
    }
}

// How often a font0= value names the family of `pair`: by its two faces, or by
// its name.
static int16_t FamilyCount(const ShortText& value, int16_t pair) {
    const FontEntry& first = FontCatalogue[pair];
    if (!first.KnownByFaces) return CountOccurrences(value, first.Family);
    return (int16_t)(CountOccurrences(value, first.Face) +
                     CountOccurrences(value, FontCatalogue[pair + 1].Face));
}

// The first family named twice, in catalogue order; else two Euro faces of
// mixed families, or faces named but not as Euro faces, or none.
static void JudgeFontEntry(ShortText value) {
    DropThroughFirst(value, '=');
    int16_t euroCount = CountOccurrences(value, "Euro"), familyTotal = 0;
    const char* label = nullptr;
    for (int16_t pair = 1; pair < FontCount; pair = (int16_t)(pair + 2)) {
        int16_t count = FamilyCount(value, pair);
        familyTotal = (int16_t)(familyTotal + count);
        if (!label && count >= 2) label = FontCatalogue[pair].Family;
    }
    if (!label)
        label = euroCount >= 2     ? "Mixed hebrew fonts"
                : familyTotal >= 2 ? "Bad installed hebrew fonts"
                                   : "No hebrew fonts";
    ReportNetscapeFonts(label, euroCount);
}

void SurveyNetscapeFonts(TextFile& netscapeIni, PassedSection* passed) {
    WriteChars("Checking Netscape fonts .. ");
    // The browser takes the file's first [INTL], wherever [Main] stands; so does the
    // rewrite, which treats every [INTL].
    if (passed) {
        SeekPassedSection(netscapeIni, NetscapeIniPath, *passed);
    } else {
        RewindTextFile(netscapeIni, NetscapeIniPath);
        SeekSection(netscapeIni, IntlSection);
    }
    if (TextAtEnd(netscapeIni)) {
        WriteLine("No fonts whatsoever are installed .. needs hebrew font");
        NetscapeChangeDue = true;
        return;
    }
    ShortText line;
    if (SeekEntry(netscapeIni, "font0=", 2, line)) {
        JudgeFontEntry(line);
        return;
    }
    // The section ended, at a "[" or at the end of the file, without font0=.
    WriteLine("Hmm, fresh Netscape");
    NetscapeChangeDue = true;
}
