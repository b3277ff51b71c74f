// plan.cpp: the installation plan of both sides.
#include "app/plan.h"

#include "model/catalogue.h"
#include "model/run_state.h"
#include "text/console.h"

// A font that is found here (to be installed) or installed already is there for
// the browser once the run is done.
static bool ThereAfterTheRun(const FontEntry& font) { return font.Found || font.Installed; }

int16_t FontPairAvailable(int16_t first) {
    if (ThereAfterTheRun(FontCatalogue[first]) && ThereAfterTheRun(FontCatalogue[first + 1])) return first;
    return 0;
}

void ListFonts(bool FontEntry::*marked) {
    int16_t listed = 0;
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!(FontCatalogue[row].*marked)) continue;
        WriteNumber(++listed);
        WriteChars(") ");
        WriteText(DisplayName(row));
        EndLine();
    }
}

static void PlanWindows() {
    for (int16_t row = 1; row <= FontCount; row++)
        if (FontCatalogue[row].Found) WindowsChangeDue = true;
    if (!WindowsChangeDue) {
        WriteLine("No hebrew fonts are going to be installed on your Windows.");
        return;
    }
    WriteLine("Going to install these on  Windows:");
    ListFonts(&FontEntry::Found);
}

// A pair as the plan names it: a family known by its faces by the two of them
// (the proportional one first), any other by its name.
static ShortText PairName(int16_t pair) {
    if (!FontCatalogue[pair].KnownByFaces) return TextOf(FontCatalogue[pair].Family);
    ShortText name = TextOf(FontCatalogue[ProportionalRow(pair)].Face);
    AppendChars(name, " and ");
    AppendChars(name, FontCatalogue[FixedRow(pair)].Face);
    return name;
}

static void PlanNetscape() {
    if (!NetscapeChangeDue) {
        WriteLine("No fonts to install on Netscape");
        return;
    }
    WriteChars("Going to install  ");
    NetscapeFontPair = 0;
    for (int16_t first = 1; first <= 5 && NetscapeFontPair == 0; first = (int16_t)(first + 2))
        NetscapeFontPair = FontPairAvailable(first);
    // Without a pair there is nothing to write: NETSCAPE.INI is left alone (a
    // rewrite would change nothing but add a backup on every run).
    if (NetscapeFontPair == 0) {
        WriteLine("Cannot Find Font !!");
        NetscapeChangeDue = false;
        return;
    }
    WriteText(PairName(NetscapeFontPair));
    WriteLine("  on Netscape.");
}

void PlanInstallation() {
    PlanWindows();
    PlanNetscape();
}
