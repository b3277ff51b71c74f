// win_ini_fonts.cpp: the [fonts] reader. A font counts as listed when the base
// name of its resource file is a catalogue FileBase, whatever its display name
// and directory. The section ends where the rewrite ends it, so what the rewrite
// adds is what the next run reads.
#include "windows/win_ini_fonts.h"

#include "model/catalogue.h"
#include "model/run_state.h"
#include "text/console.h"

void ReadWinIniFonts(TextFile& winIni, PassedSection* passed) {
    SeekSection(winIni, "fonts", passed);
    WriteChars("Reading your ");
    WriteText(WinIniPath);
    WriteLine(" file ..");
    SectionWalk walk;
    StartSectionWalk(walk, true);
    ShortText line;
    while (ReadFontsLine(winIni, walk, line)) {
        if (walk.Ended) {  // the next section's header
            NotePassedSection(passed, line, walk.LineAt);
            return;
        }
        if (!TrimAndTestLine(line)) continue;
        CutFromLast(line, '.');
        DropThroughFirst(line, '=');
        DropThroughLast(line, '\\');
        // DOS file names ignore case: ntxtpro.fot is NTXTPRO's resource too.
        int16_t row = FindFontByBase(UpperText(line));
        if (row > 0) {
            WriteChars("The font: ");
            WriteText(DisplayName(row));
            WriteLine(" is already installed..");
            FontCatalogue[row].Found = false;
            FontCatalogue[row].Installed = true;
        }
    }
}
