// intl_rewriter.cpp: the rewrite of NETSCAPE.INI's [INTL] sections.
#include "netscape/intl_rewriter.h"

#include "changes/ini_rewrite.h"
#include "changes/text_writer.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "text/console.h"
#include "text/ini_section.h"

// The Japanese face name written as its Shift-JIS bytes, as they stand.
#define JAPANESE_FACE "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"
static const char Font1Entry[] = "Font1=x-sjis," JAPANESE_FACE ",10," JAPANESE_FACE ",10";
static_assert(sizeof Font1Entry - 1 == 38, "the Font1= line is 38 bytes");

ShortText Font1Line() { return TextOf(Font1Entry); }

// One face of the pair in a Font0= entry: ",FACE Euro,SIZE".
static void AppendEuroFace(ShortText& line, const FontEntry& font) {
    AppendChar(line, ',');
    AppendChars(line, font.Face);
    AppendChars(line, " Euro,");
    AppendText(line, ZeroPadded(font.Font0Size, font.Font0Size < 10 ? 1 : 2));
}

ShortText Font0Line(int16_t pair) {
    ShortText line = TextOf("Font0=iso-8859-1");
    AppendEuroFace(line, FontCatalogue[ProportionalRow(pair)]);
    AppendEuroFace(line, FontCatalogue[FixedRow(pair)]);
    return line;
}

// The state of one rewrite.
struct IntlRewrite {
    TextFile& Saved;
    SafeFile& Rewritten;
    bool KeepFont1Line;
    bool BodyNext;  // the lines being read form the body of an [INTL] section
    bool Treated;   // an [INTL] section has been treated
};

static void StartBody(IntlRewrite& rewrite) {
    WriteChars("Installing hebrew font .. ");
    rewrite.BodyNext = true;
    rewrite.Treated = true;
}

// One line of an [INTL] body: comments and blank lines dropped, the charset list
// kept, every other entry kept as a comment.
static void TreatBodyLine(IntlRewrite& rewrite, const ShortText& line) {
    SafeFile& to = rewrite.Rewritten;
    ShortText work = line;
    if (!TrimAndTestLine(work)) {
        return;
    } else if (FindText("UnicodeConversionCharsetList", work) > 0) {
        WriteTextPiece(to, work);
        rewrite.KeepFont1Line = false;
    } else {
        WriteTextPiece(to, TextOf(";"));
        WriteTextPiece(to, work);
    }
    CopyLineTail(rewrite.Saved, to);
    EndTextLine(to);
}

// After the last line of a body: the pair's entries and one empty line.
static void FinishBody(IntlRewrite& rewrite) {
    rewrite.BodyNext = false;
    WriteTextLine(rewrite.Rewritten, Font0Line(NetscapeFontPair));
    if (rewrite.KeepFont1Line) WriteTextLine(rewrite.Rewritten, Font1Line());
    WriteTextLine(rewrite.Rewritten, TextOf(""));
}

// A body ends before the first line holding "[" anywhere, or at the end of the
// file; the line that ends it is copied like any other line.
static void RewriteNetscapeIni(TextFile& saved, SafeFile& rewritten) {
    IntlRewrite rewrite = {saved, rewritten, true, false, false};
    ShortText line;
    while (!TextAtEnd(saved)) {
        ReadTextLine(saved, line);
        if (rewrite.BodyNext) {
            if (FindText("[", line) == 0) {
                TreatBodyLine(rewrite, line);
                continue;
            }
            FinishBody(rewrite);
        }
        CopyLineWhole(saved, line, rewritten);
        if (IsSectionHeader(line, "INTL")) StartBody(rewrite);
    }
    if (rewrite.BodyNext) FinishBody(rewrite);
    if (!rewrite.Treated) {
        WriteTextLine(rewritten, TextOf(""));
        WriteTextLine(rewritten, TextOf("[INTL]"));
        StartBody(rewrite);
        FinishBody(rewrite);
    }
}

void InstallFontInNetscape() {
    SavedFile saved;
    SaveIniFile(saved, NetscapeIniPath, NetscapeBackupName);
    RewriteIniFile(saved, RewriteNetscapeIni);
}
