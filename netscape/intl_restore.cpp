// intl_restore.cpp: what an installation did to NETSCAPE.INI's [INTL] bodies, found
// and taken back.
#include "netscape/intl_restore.h"

#include "changes/ini_rewrite.h"
#include "changes/safe_check.h"
#include "changes/text_writer.h"
#include "model/catalogue.h"
#include "model/install_record.h"
#include "model/run_state.h"
#include "netscape/intl_rewriter.h"
#include "text/console.h"

// NETSCAPE.INI as the search read it, which the rewrite must find again.
static Digest SearchRead;
// The comment whose old font0= entry the browser gets back, or null; and the first
// old entry that stays a comment because an entry of the user's has its key.
static const RecordedComment *GivenBack, *FirstKept;
static int KeptCount;

// True when `line`, as it stands in an [INTL] body, is one the installer wrote there
// and the uninstall takes out: one the record names, or without a record any of
// the installer's.
static bool IsRemovable(const TextFile& file, const ShortText& line) {
    if (file.TailPending) return false;
    uint8_t mark = IntlLineMark(line);
    if (!RecordFound || (RecordedIntlLines & mark) != 0) return mark != 0;
    if (mark != 0) UnrecordedLinesStay = true;
    return false;
}

// The entry a recorded comment holds: its line without the ";".
static ShortText EntryOf(const RecordedComment& comment) {
    ShortText entry = *comment.Line;
    DropFirst(entry, 1);
    return entry;
}

// The key of an entry ("key=value", its leading spaces removed) as it is
// written: the text before its "=" (all of it without one).
static ShortText KeyAsWritten(const ShortText& entry) {
    ShortText key = entry;
    if (int equals = FirstPosition(key, '=')) key.Length = (uint8_t)(equals - 1);
    return key;
}

// The key of an entry without the spaces and tabs before its "="; empty for a
// line without "=".
static ShortText KeyOf(const ShortText& entry) {
    ShortText key = FirstPosition(entry, '=') ? KeyAsWritten(entry) : EmptyText();
    while (key.Length > 0 && (key.Chars[key.Length - 1] == ' ' || key.Chars[key.Length - 1] == '\t')) key.Length--;
    return key;
}

// True when the key is the comment's, without regard to case (as the browser
// reads keys).
static bool SameKey(const ShortText& key, const RecordedComment& comment) {
    return SameTextFolded(key, KeyOf(EntryOf(comment)));
}

// The value of the old font0= entry that comes back (after its "="), or empty.
static ShortText OldEntry() {
    ShortText entry = EmptyText();
    if (GivenBack) entry = EntryOf(*GivenBack);
    DropThroughFirst(entry, '=');
    return entry;
}

static uint32_t BodyBit(int body) { return body < 32 ? (uint32_t)1 << body : 0; }

// Without a record: the [INTL] bodies (of the first 32) that hold the installer's
// lines, whose comments are taken for the installer's.
static uint32_t TreatedBodies;

// The comment the uninstall turns back into an entry that `line` (of body `body`)
// is, or null.
static RecordedComment* CommentToRestore(const TextFile& file, const ShortText& line, int body) {
    if (file.TailPending || (!RecordFound && !(TreatedBodies & BodyBit(body)))) return nullptr;
    return RecordedCommentOf(line);
}

// True when an entry that stays in body `body` has the key of `comment`, so the old
// entry stays a comment there (a body past the 32nd: taken as so).
static bool TakenIn(const RecordedComment& comment, int body) {
    uint32_t bit = BodyBit(body);
    return bit == 0 || (comment.TakenIn & bit) != 0;
}

// Without a record: the bodies that hold the installer's lines (a first reading),
// and the comments of the installer's form there (a second), named as a record
// would name them.
static void NameInstallersComments(TextFile& file) {
    TreatedBodies = 0;
    for (uint8_t reading = 0; reading < 2; reading++) {
        bool naming = reading == 1;
        SectionWalk walk;
        StartSectionWalk(walk, false);
        ShortText line;
        while (ReadIntlLine(file, walk, line)) {
            if (!walk.InBody || file.TailPending) continue;
            bool installers = IntlLineMark(line) != 0;
            if (!naming && installers) TreatedBodies |= BodyBit(walk.Body);
            if (naming && !installers && (TreatedBodies & BodyBit(walk.Body)) && IsCommentedEntry(line))
                NameComment(line);
        }
        RewindTextFile(file, NetscapeIniPath);
    }
}

// At the end of body `body`: the old font0= entry it gives back, when it is the
// first body that gives one; `first` is its first font0= comment to restore.
static void EndBody(int body, const RecordedComment* first) {
    if (OldEntry().Length > 0 || !first || TakenIn(*first, body)) return;
    GivenBack = first;
}

void FindNetscapeRemovals(TextFile& netscapeIni) {
    WriteChars("Checking Netscape fonts .. ");
    GivenBack = FirstKept = nullptr;
    KeptCount = 0;
    if (!RecordFound) NameInstallersComments(netscapeIni);
    SectionWalk walk;
    StartSectionWalk(walk, false);
    const RecordedComment* firstFont0 = nullptr;  // of the body being read
    ShortText line;
    while (ReadIntlLine(netscapeIni, walk, line)) {
        if (walk.Ended) EndBody(walk.Body, firstFont0);
        if (walk.Begins) firstFont0 = nullptr;
        if (!walk.InBody) continue;
        uint32_t bit = BodyBit(walk.Body);
        if (IsRemovable(netscapeIni, line)) {
            NetscapeChangeDue = true;
        } else if (RecordedComment* comment = CommentToRestore(netscapeIni, line, walk.Body)) {
            comment->SeenIn |= bit;
            if (!firstFont0 && SameKey(TextOf("FONT0"), *comment)) firstFont0 = comment;
        } else if (TrimAndTestLine(line)) {
            ShortText key = KeyOf(line);
            for (RecordedComment* c = RecordedComments; c && key.Length > 0; c = c->Next)
                if (SameKey(key, *c)) c->TakenIn |= bit;
        }
    }
    if (walk.BodyNext) EndBody(walk.Body, firstFont0);
    ReadToTheEnd(netscapeIni);
    SearchRead = netscapeIni.Taken;
    // What comes back, and what stays a comment, now that every body is known.
    for (const RecordedComment* c = RecordedComments; c; c = c->Next) {
        bool comesBack = (c->SeenIn & ~c->TakenIn) != 0;
        if (comesBack) NetscapeChangeDue = true;
        // An entry of the user's that is the same as one the installer writes: a
        // later uninstall must still know it is the user's.
        if (comesBack && IntlLineMark(EntryOf(*c)) != 0) UnrecordedLinesStay = true;
        if ((c->SeenIn & c->TakenIn) && KeptCount++ == 0) FirstKept = c;
    }
    WriteLine(NetscapeChangeDue ? "Found  the fonts of this program" : "No fonts of this program");
}

// Field `field` (from 0) of the old font0= entry's value, a list separated by
// commas; empty past its end, or when no entry comes back.
static ShortText OldField(int field) {
    ShortText list = OldEntry();
    for (int k = 0; k < field; k++) {
        if (FirstPosition(list, ',') == 0) return EmptyText();
        DropThroughFirst(list, ',');
    }
    if (int comma = FirstPosition(list, ',')) list.Length = (uint8_t)(comma - 1);
    return list;
}

ShortText OldProportionalFace() { return OldField(1); }
ShortText OldFixedFace() { return OldField(3); }

void AnnounceKeptEntries() {
    if (KeptCount == 0) return;
    WriteChars("Keeping your own  ");
    WriteText(KeyAsWritten(EntryOf(*FirstKept)));
    WriteChars("=  in Netscape: its old entry stays a comment");
    if (KeptCount > 1) {
        WriteChars(" (and ");
        WriteNumber(KeptCount - 1);
        WriteChars(" more)");
    }
    EndLine();
}

void CheckNetscapeRemovals() { CheckSafeFile(NetscapeIniPath, SafeWriteRule::ReplaceExisting); }

// The empty lines of a body read last, not written yet: the last one at the end of
// a body that runs to the end of the text is the one the installer wrote after its
// lines, and goes with them.
static void WriteEmptyLines(SafeFile& to, int& pending) {
    for (; pending > 0; pending--) EndTextLine(to);
}

// The lines of NETSCAPE.INI without the installer's: in each [INTL] body its lines
// taken out and the old entries it turned into comments brought back, where no
// entry of the user's has their key.
static void RestoreIntl(TextFile& saved, SafeFile& netscapeIni) {
    WriteChars("Removing hebrew font .. ");
    SectionWalk walk;
    StartSectionWalk(walk, false);
    bool removed = false;  // the body being read held the installer's lines
    int emptyLines = 0;
    ShortText line;
    while (ReadIntlLine(saved, walk, line)) {
        if (walk.Begins) removed = false;
        if (walk.InBody && IsRemovable(saved, line)) {
            removed = true;
            continue;
        }
        if (walk.InBody && line.Length == 0 && !saved.TailPending) {
            emptyLines++;
            continue;
        }
        WriteEmptyLines(netscapeIni, emptyLines);
        RecordedComment* comment = walk.InBody ? CommentToRestore(saved, line, walk.Body) : nullptr;
        if (comment && !TakenIn(*comment, walk.Body)) {
            WriteTextLine(netscapeIni, EntryOf(*comment));
            continue;
        }
        CopyLineWhole(saved, line, netscapeIni);
    }
    if (walk.BodyNext && removed && emptyLines > 0) emptyLines--;
    WriteEmptyLines(netscapeIni, emptyLines);
}

void RestoreNetscapeFonts() {
    SavedFile saved;
    SaveIniFile(saved, NetscapeIniPath, NetscapeBackupName);
    RequireReadAlike(saved, SearchRead);
    RewriteIniFile(saved, RestoreIntl);
}
