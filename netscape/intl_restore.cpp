// intl_restore.cpp: the installer's [INTL] lines found, and NETSCAPE.INI rewritten
// without them.
#include "netscape/intl_restore.h"

#include "changes/ini_rewrite.h"
#include "changes/text_writer.h"
#include "model/run_state.h"
#include "netscape/intl_rewriter.h"
#include "text/console.h"
#include "text/ini_section.h"

// The [INTL] bodies, in the file's order, that hold the installer's lines (the
// first 16; a file has one or two).
const uint8_t BodiesKept = 16;
static bool Treated[BodiesKept];
static ShortText OldEntry;  // the value of that old font0= entry, or empty

// True when `line` is one the installer writes into an [INTL] body.
static bool IsInstallersLine(const ShortText& line) {
    if (SameText(line, Font1Line())) return true;
    for (int16_t pair = 1; pair <= 5; pair = (int16_t)(pair + 2))
        if (SameText(line, Font0Line(pair))) return true;
    return false;
}

// Where the [INTL] bodies are, as the installer's rewrite has them: a body begins
// after an [INTL] header and ends before a line holding "[" anywhere. Gives the
// number of the body `line` belongs to (from 0, counted in `body`), or -1 outside
// every body.
static int16_t FollowBodies(const ShortText& line, int16_t& body, bool& inBody) {
    if (inBody && FindText("[", line) > 0) inBody = false;
    int16_t in = inBody ? body : -1;
    if (!inBody && IsSectionHeader(line, "INTL")) {
        inBody = true;
        body++;
    }
    return in;
}

// Field `field` (from 0) of a list separated by commas; empty past its end.
static ShortText Field(ShortText list, int16_t field) {
    for (int16_t k = 0; k < field; k++) {
        if (FirstPosition(list, ',') == 0) return TextOf("");
        DropThroughFirst(list, ',');
    }
    if (int16_t comma = FirstPosition(list, ',')) list.Length = (uint8_t)(comma - 1);
    return list;
}

ShortText OldProportionalFace() { return Field(OldEntry, 1); }
ShortText OldFixedFace() { return Field(OldEntry, 3); }

// A comment line without its ";". The installer's own lines of an earlier run,
// which a later one commented out, are no old entries: empty for them.
static ShortText Uncommented(const ShortText& line) {
    ShortText entry = SubText(line, 2, line.Length);
    if (IsInstallersLine(entry)) entry.Length = 0;
    return entry;
}

// True for an old entry ";font0=..." the installer commented out.
static bool IsOldFont0Entry(const ShortText& line) {
    return line.Length > 0 && line.Chars[0] == ';' && FindText("font0=", line) == 2 &&
           Uncommented(line).Length > 0;
}

void FindNetscapeRemovals(TextFile& netscapeIni) {
    for (bool& treated : Treated) treated = false;
    OldEntry.Length = 0;
    WriteChars("Checking Netscape fonts .. ");
    int16_t body = -1, facesOf = -1;
    bool inBody = false;
    ShortText line, oldEntry;  // the first old font0= entry of body `facesOf`
    while (!TextAtEnd(netscapeIni)) {
        ReadTextLine(netscapeIni, line);
        int16_t in = FollowBodies(line, body, inBody);
        if (in < 0 || in >= BodiesKept) continue;
        if (IsOldFont0Entry(line) && facesOf != in) {
            oldEntry = line;
            facesOf = in;
        }
        if (netscapeIni.TailPending || !IsInstallersLine(line)) continue;
        if (!NetscapeChangeDue && facesOf == in) {  // the first body treated gives the faces
            OldEntry = oldEntry;
            DropThroughFirst(OldEntry, '=');
        }
        Treated[in] = true;
        NetscapeChangeDue = true;
    }
    WriteLine(NetscapeChangeDue ? "Found  the fonts of this program" : "No fonts of this program");
}

// The lines of NETSCAPE.INI without the installer's: in a body it treated, its
// Font0= and Font1= lines dropped (commented out by a later run too) and the ";"
// of every other comment taken off.
static void RestoreIntl(TextFile& saved, SafeFile& netscapeIni) {
    WriteChars("Removing hebrew font .. ");
    int16_t body = -1;
    bool inBody = false;
    ShortText line;
    while (!TextAtEnd(saved)) {
        ReadTextLine(saved, line);
        int16_t in = FollowBodies(line, body, inBody);
        if (in >= 0 && in < BodiesKept && Treated[in]) {
            if (!saved.TailPending && IsInstallersLine(line)) continue;
            if (line.Length > 0 && line.Chars[0] == ';') {
                if (!saved.TailPending && Uncommented(line).Length == 0) continue;
                line = SubText(line, 2, line.Length);
            }
        }
        CopyLineWhole(saved, line, netscapeIni);
    }
}

void RestoreNetscapeFonts(const SavedFile& saved) { RewriteIniFile(saved, RestoreIntl); }
