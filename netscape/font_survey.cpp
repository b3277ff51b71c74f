// font_survey.cpp: the [INTL] font0= survey and its verdict.
#include "netscape/font_survey.h"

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

static void JudgeFontEntry(ShortText value) {
    DropThroughFirst(value, '=');
    int16_t euroCount = CountOccurrences(value, "Euro");
    int16_t netextCount = (int16_t)(CountOccurrences(value, "Zozizire") +
                                    CountOccurrences(value, "Dururerur"));
    int16_t elroNetCount = CountOccurrences(value, "ElroNet");
    int16_t webHebrewCount = CountOccurrences(value, "Dud Avoriv");
    const char* label;
    if (netextCount >= 2)
        label = "Netext";
    else if (elroNetCount >= 2)
        label = "ElroNet";
    else if (webHebrewCount >= 2)
        label = "Dud Avoriv";
    else if (euroCount >= 2)
        label = "Mixed hebrew fonts";
    else if (netextCount + elroNetCount + webHebrewCount >= 2)
        label = "Bad installed hebrew fonts";
    else
        label = "No hebrew fonts";
    ReportNetscapeFonts(label, euroCount);
}

void SurveyNetscapeFonts() {
    WriteChars("Checking Netscape fonts .. ");
    SeekSection(NetscapeIniFile, "INTL");
    if (TextAtEnd(NetscapeIniFile)) {
        WriteLine("No fonts whatsoever are installed .. needs hebrew font");
        NetscapeChangeDue = true;
        return;
    }
    ShortText line;
    if (SeekEntry(NetscapeIniFile, "font0=", 2, line)) {
        JudgeFontEntry(line);
        return;
    }
    // The section ended, at a "[" or at the end of the file, without font0=.
    WriteLine("Hmm, fresh Netscape");
    NetscapeChangeDue = true;
}
