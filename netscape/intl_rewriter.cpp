// intl_rewriter.cpp: the rewrite of NETSCAPE.INI's [INTL] sections.
#include "netscape/intl_rewriter.h"

#include "changes/ini_rewrite.h"
#include "changes/safe_check.h"
#include "changes/text_writer.h"
#include "model/catalogue.h"
#include "model/install_record.h"
#include "model/run_state.h"
#include "text/console.h"

// What the rewrite does with a line of an [INTL] body, `line` with its leading
// spaces removed (in place): a blank or comment line is dropped, the charset list
// kept, every other entry turned into a comment.
enum class IntlFate : uint8_t { Dropped, Kept, Commented };
static IntlFate FateOfBodyLine(ShortText& line) {
    if (!TrimAndTestLine(line)) return IntlFate::Dropped;
    return FindText("UnicodeConversionCharsetList", line) > 0 ? IntlFate::Kept : IntlFate::Commented;
}

// The state of one rewrite.
struct IntlRewrite {
    TextFile& Saved;
    SafeFile& Rewritten;
    bool KeepFont1Line;
};

static void StartBody() { WriteChars("Installing hebrew font .. "); }

// One line of an [INTL] body: comments and blank lines dropped, the charset list
// kept, every other entry kept as a comment.
static void TreatBodyLine(IntlRewrite& rewrite, ShortText& line) {
    SafeFile& to = rewrite.Rewritten;
    IntlFate fate = FateOfBodyLine(line);
    if (fate == IntlFate::Dropped) return;
    if (fate == IntlFate::Kept) rewrite.KeepFont1Line = false;
    if (fate == IntlFate::Commented) WriteTextPiece(to, TextOf(";"));
    WriteTextPiece(to, line);
    CopyLineTail(rewrite.Saved, to);
    EndTextLine(to);
}

// After the last line of a body: the pair's entries and one empty line.
static void FinishBody(IntlRewrite& rewrite) {
    WriteTextLine(rewrite.Rewritten, Font0Line(NetscapeFontPair));
    if (rewrite.KeepFont1Line) WriteTextLine(rewrite.Rewritten, Font1Line());
    WriteTextLine(rewrite.Rewritten, TextOf(""));
}

// The line that ends a body is copied like any other line. Outside the bodies
// only a header can change that, so the lines up to the next that may be one are
// copied as they lie (the backup's lines all end in CR LF).
static void RewriteNetscapeIni(TextFile& saved, SafeFile& rewritten) {
    IntlRewrite rewrite = {saved, rewritten, true};
    SectionWalk walk;
    StartSectionWalk(walk, false);
    ShortText line;
    for (;;) {
        if (!walk.BodyNext) CopyLinesBefore(saved, '[', rewritten);
        if (!ReadIntlLine(saved, walk, line)) break;
        if (walk.Ended) FinishBody(rewrite);
        if (walk.InBody) {
            TreatBodyLine(rewrite, line);
            continue;
        }
        CopyLineWhole(saved, line, rewritten);
        if (walk.Begins) StartBody();
    }
    if (walk.BodyNext) FinishBody(rewrite);
    if (walk.Body < 0) {  // no [INTL]: one is appended
        WriteTextLine(rewritten, TextOf(""));
        WriteTextLine(rewritten, TextOf("[INTL]"));
        StartBody();
        FinishBody(rewrite);
    }
}

void CheckNetscapeChanges() { CheckSafeFile(NetscapeIniPath, SafeWriteRule::ReplaceExisting); }

// NETSCAPE.INI as WriteIntlRecordLines read it, which the rewrite must find again.
static Digest RecordRead;

void WriteIntlRecordLines(SafeFile& record) {
    TextFile file;
    OpenTextForChecking(file, NetscapeIniPath);
    SectionWalk walk;
    StartSectionWalk(walk, false);
    ShortText line;
    for (;;) {
        if (!walk.BodyNext) SkipToLineStarting(file, '[');  // outside the bodies only a header counts
        if (!ReadIntlLine(file, walk, line)) break;
        if (!walk.InBody || FateOfBodyLine(line) != IntlFate::Commented) continue;
        // A line an earlier installation wrote (its record names it) becomes a comment
        // of the installer's; any other, one of the user's lines.
        bool installers = !file.TailPending && (IntlLineMark(line) & RecordedIntlLines) != 0;
        WriteTextPiece(record, TextOf(installers ? "Added=;" : "Commented=;"));
        WriteTextPiece(record, line);
        CopyLineTail(file, record);
        EndTextLine(record);
    }
    ReadToTheEnd(file);
    RecordRead = file.Taken;
    CloseTextFile(file);
    WriteRecordLine(record, "Added", Font0Line(NetscapeFontPair));
    WriteRecordLine(record, "Added", Font1Line());
}

void InstallFontInNetscape() {
    SavedFile saved;
    SaveIniFile(saved, NetscapeIniPath, NetscapeBackupName);
    RequireReadAlike(saved, RecordRead);
    RewriteIniFile(saved, RewriteNetscapeIni);
}
