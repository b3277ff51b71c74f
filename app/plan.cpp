// plan.cpp: the installation plan of both sides.
#include "app/plan.h"

#include "model/catalogue.h"
#include "model/run_state.h"
#include "text/console.h"

int16_t FontPairAvailable(int16_t first) {
    const FontEntry& a = FontCatalogue[first];
    const FontEntry& b = FontCatalogue[first + 1];
    if ((a.Found && b.Found) || (a.Installed && b.Installed)) return first;
    return 0;
}

static void PlanWindows() {
    int16_t listed = 0;
    for (int16_t row = 1; row <= FontCount; row++) {
        if (!FontCatalogue[row].Found) continue;
        if (listed == 0) {
            WriteLine("Going to install these on  Windows:");
            WindowsChangeDue = true;
        }
        WriteNumber(++listed);
        WriteChars(") ");
        WriteChars(FontCatalogue[row].DisplayName);
        EndLine();
    }
    if (listed == 0) WriteLine("No hebrew fonts are going to be installed on your Windows.");
}

static void PlanNetscape() {
    static const char* const PairNames[] = {"Dururerur and Zozizire", "ElroNet", "Dud Avoriv"};
    if (!NetscapeChangeDue) {
        WriteLine("No fonts to install on Netscape");
        return;
    }
    WriteChars("Going to install  ");
    NetscapeFontPair = 0;
    for (int16_t first = 1; first <= 5 && NetscapeFontPair == 0; first = (int16_t)(first + 2))
        NetscapeFontPair = FontPairAvailable(first);
    if (NetscapeFontPair == 0) {
        WriteLine("Cannot Find Font !!");
        return;
    }
    WriteChars(PairNames[NetscapeFontPair / 2]);
    WriteLine("  on Netscape.");
}

void PlanInstallation() {
    PlanWindows();
    PlanNetscape();
}
