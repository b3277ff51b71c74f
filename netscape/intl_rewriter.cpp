// intl_rewriter.cpp: the rewrite of NETSCAPE.INI's [INTL] sections.
#include "netscape/intl_rewriter.h"

#include "model/run_state.h"
#include "text/backup_copy.h"
#include "text/console.h"
#include "text/file_replace.h"
#include "text/held_break.h"
#include "text/ini_section.h"

static const char* const Font0Lines[] = {
    "Font0=iso-8859-1,Dururerur Euro,10,Zozizire Euro,10",
    "Font0=iso-8859-1,DariVav Idovezarorer Euro,10,VazoZid Iziduvavi Euro,8",
    "Font0=iso-8859-1,Div Uvurez ED Euro,10,Ruz Izudod Avovevuru Euro,9",
};
// The Japanese face name written as its Shift-JIS bytes, as they stand.
#define JAPANESE_FACE "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"
static const char Font1Line[] = "Font1=x-sjis," JAPANESE_FACE ",10," JAPANESE_FACE ",10";
static_assert(sizeof Font1Line - 1 == 38, "the Font1= line is 38 bytes");

static TextFile Backup;
static bool KeepFont1Line;
static bool IntlBodyNext;  // the lines being read form the body of an [INTL] section
static bool IntlTreated;   // an [INTL] section has been treated

static bool PairChosen() { return NetscapeFontPair == 1 || NetscapeFontPair == 3 || NetscapeFontPair == 5; }

static void StartBody() {
    WriteChars("Installing hebrew font .. ");
    IntlBodyNext = true;
    IntlTreated = true;
}

// One line of an [INTL] body: comments and blank lines dropped, the charset list
// kept, every other entry kept as a comment. Without a pair, copied unchanged.
static void TreatBodyLine(const ShortText& line) {
    ShortText work = line;
    if (!PairChosen()) {
        WriteTextPiece(NetscapeIniFile, line);
    } else if (!TrimAndTestLine(work)) {
        return;
    } else if (FindText("UnicodeConversionCharsetList", work) > 0) {
        WriteTextPiece(NetscapeIniFile, work);
        KeepFont1Line = false;
    } else {
        WriteTextPiece(NetscapeIniFile, TextOf(";"));
        WriteTextPiece(NetscapeIniFile, work);
    }
    CopyLineTail(Backup, NetscapeIniFile);
    EndTextLine(NetscapeIniFile);
}

// After the last line of a body: the pair's entries and one empty line.
static void FinishBody() {
    IntlBodyNext = false;
    if (!PairChosen()) {
        WriteChars("No Proper Font .. ");
        return;
    }
    WriteTextLine(NetscapeIniFile, TextOf(Font0Lines[NetscapeFontPair / 2]));
    if (KeepFont1Line) WriteTextLine(NetscapeIniFile, TextOf(Font1Line));
    WriteTextLine(NetscapeIniFile, TextOf(""));
}

// A body ends before the first line holding "[" anywhere, or at the end of the
// file; the line that ends it is copied like any other line.
static void RewriteNetscapeIni() {
    ShortText line;
    while (!TextAtEnd(Backup)) {
        ReadTextLine(Backup, line);
        if (IntlBodyNext) {
            if (FindText("[", line) == 0) {
                TreatBodyLine(line);
                continue;
            }
            FinishBody();
        }
        CopyLineWhole(Backup, line, NetscapeIniFile);
        if (IsSectionHeader(line, "INTL")) StartBody();
    }
    if (IntlBodyNext) FinishBody();
    if (!IntlTreated) {
        WriteTextLine(NetscapeIniFile, TextOf(""));
        WriteTextLine(NetscapeIniFile, TextOf("[INTL]"));
        StartBody();
        FinishBody();
    }
}

void InstallFontInNetscape() {
    KeepFont1Line = true;
    IntlBodyNext = false;
    IntlTreated = false;
    CloseTextFile(NetscapeIniFile);
    ShortText backupName = NextBackupName(NetscapeIniPath);
    SaveBackup(NetscapeIniPath, backupName);
    NoteSaved(NetscapeIniPath, backupName);
    StopHereOnBreak();
    WriteChars("Rewriting ");
    WriteText(NetscapeIniPath);
    WriteChars(" .. ");
    OpenTextForReading(Backup, backupName);
    BeginRewrite(NetscapeIniFile, NetscapeIniPath);
    RewriteNetscapeIni();
    FinishRewrite(NetscapeIniFile, NetscapeIniPath);
    CloseTextFile(Backup);
    WriteLine("Done");
    NoteChanged(NetscapeIniPath);
}
