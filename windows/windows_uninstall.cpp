// windows_uninstall.cpp: the installer's [fonts] entries and font files found, and
// taken away in that order: WIN.INI first, the files only once no INI file names
// them, the record last but for the directory.
#include "windows/windows_uninstall.h"

#include "changes/file_removal.h"
#include "changes/held_break.h"
#include "changes/ini_rewrite.h"
#include "changes/read_back.h"
#include "changes/safe_check.h"
#include "changes/temporary_name.h"
#include "changes/text_writer.h"
#include "model/catalogue.h"
#include "model/font_directory.h"
#include "model/install_record.h"
#include "model/run_state.h"
#include "platform/platform.h"
#include "text/console.h"
#include "text/file_location.h"
#include "text/run_error.h"
#include "windows/fot_image.h"
#include "windows/win_ini_fonts.h"
#include "windows/windows_install.h"

// What becomes of a file of the font directory that the uninstall looks at.
enum class FileFate : uint8_t {
    Absent,       // not there, or not the uninstall's to look at (nothing said)
    Deleted,      // it holds what the installation wrote, and nothing names it
    KeptChanged,  // it is not what the installation wrote (the user's own since)
    KeptNamed,    // a [fonts] entry that stays names it
    KeptWithFot,  // a .TTF whose .FOT stays
    KeptUnknown,  // a .TTF that no record says the installation wrote
};

// The files the uninstall looks at, by slot: 2 * row + file (TtfFile or FotFile)
// for the catalogue's rows 1 to FontCount, from FirstSlot to SlotsEnd().
const int FirstSlot = 2;
static int SlotsEnd() { return 2 * (FontCount + 1); }
static FileFate Fates[2 * (CatalogueRoom + 1)];
static bool StillNamed[2 * (CatalogueRoom + 1)];  // a [fonts] entry that stays names it
// The record goes when nothing it names stays; else it is written anew with only
// the files that stay named (so that a later uninstall finds them, and no line it
// named, which may now be one of the user's of the same form, is taken then).
static bool RecordGoes, RecordRewritten, DirectoryGoes;
static int DeletionsDue;  // the files that go, the record among them
static ShortText FullDirectory;  // FontDirectory expanded: drive, path from the root, capitals
static Digest SearchRead;        // WIN.INI as the search read it

static ShortText FileOf(int slot) { return FontFileIn(FontDirectory, slot / 2, (uint8_t)(slot % 2)); }
static RecordedFile& RecordedFileOf(int slot) { return RecordedFiles[slot / 2][slot % 2]; }

// The row of the installer's entry that `line` (read in a [fonts] body) is and
// that the uninstall takes out, or 0. A line longer than 255 bytes is no entry the
// installer wrote.
static int RemovableRow(const TextFile& file, const ShortText& line) {
    ShortText work = line;
    if (file.TailPending || !TrimAndTestLine(work)) return 0;
    int row = RowOfFontsEntry(work, FontDirectory);
    if (!RecordFound || RecordedEntries[row]) return row;
    if (row > 0) UnrecordedLinesStay = true;
    return 0;
}

static bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// The files of the font directory that a [fonts] line which stays names, in any
// spelling DOS takes for the same file: its value (the text after "=", or the
// line), without blanks around it, ends in a catalogue font's file name; a bare
// name counts, any other is expanded (relative to the directory of WIN.INI, as
// Windows finds it) and compared with the file's full path.
static void NoteNamedFiles(const ShortText& line) {
    ShortText value = line;
    DropThroughFirst(value, '=');
    while (value.Length > 0 && IsBlank(value.Chars[value.Length - 1])) value.Length--;
    uint8_t first = 0, cut = 0;
    while (first < value.Length && IsBlank(value.Chars[first])) first++;
    DropFirst(value, first);
    for (int k = 1; k <= value.Length; k++)
        if (value.Chars[k - 1] == '\\' || value.Chars[k - 1] == '/' || value.Chars[k - 1] == ':') cut = k;
    ShortText path = value;
    DropFirst(path, cut);
    uint8_t file;
    int row = RowOfFontFile(path, &file);
    if (row == 0) return;
    path = DirectoryPart(FontDirectory);  // WIN.INI's directory, with its "\"
    if ((value.Length >= 2 && value.Chars[1] == ':') || value.Chars[0] == '\\' || value.Chars[0] == '/')
        path.Length = 0;  // the value is absolute
    AppendText(path, value);
    if (cut == 0 || ExpandName(path, value) != 0 || SameText(FontFileIn(FullDirectory, row, file), value))
        StillNamed[2 * row + file] = true;
}

void FindWindowsRemovals(TextFile& winIni) {
    __builtin_memset(StillNamed, 0, sizeof StillNamed);
    if (uint16_t error = ExpandName(FontDirectory, FullDirectory)) RunTimeError(error, "ResolveExisting");
    WriteChars("Reading your ");
    WriteText(WinIniPath);
    WriteLine(" file ..");
    SectionWalk walk;
    StartSectionWalk(walk, false);
    ShortText line;
    while (ReadFontsLine(winIni, walk, line)) {
        if (!walk.InBody) continue;
        if (int row = RemovableRow(winIni, line)) {
            FontCatalogue[row].Removable = true;
            WindowsChangeDue = true;
        } else if (!winIni.TailPending) {
            NoteNamedFiles(line);
        }
    }
    ReadToTheEnd(winIni);
    SearchRead = winIni.Taken;
}

// What becomes of one file, with a record or without.
static FileFate FateOf(int slot) {
    const RecordedFile& recorded = RecordedFileOf(slot);
    uint8_t file = (uint8_t)(slot % 2);
    ShortText path = FileOf(slot);
    if (RecordFound && !recorded.Named) return FileFate::Absent;
    if (!IsFile(path, "DeleteFile")) return FileFate::Absent;
    if (!RecordFound && file == TtfFile) return FileFate::KeptUnknown;
    Digest digest;
    uint16_t error = DigestFile(AsDosName(path).Chars, digest);
    if (error) RunTimeError(error, "DeleteFile");
    FileSums held = SumsOf(digest);
    // A .FOT is the installer's too when it holds the first bytes of what the
    // installer writes there (a write a power cut stopped): it names nothing whole.
    bool written = (RecordFound && SameSums(held, recorded.Sums)) || held.Size == 0 ||
                   (file == FotFile && SameSums(held, FotFileSums(slot / 2, FileOf(slot - 1), held.Size)));
    if (!written) return FileFate::KeptChanged;
    return StillNamed[slot] ? FileFate::KeptNamed : FileFate::Deleted;
}

static bool IsFileToDelete(const char* name) {
    ShortText entry = TextOf(name);
    if (RecordGoes && SameText(entry, RecordName)) return true;
    uint8_t file;
    int row = RowOfFontFile(entry, &file);
    return row > 0 && Fates[2 * row + file] == FileFate::Deleted;
}

// True when the directory holds nothing but the files to delete, and is not the
// current directory (which DOS does not remove): it goes too.
static bool DirectoryGoesToo() {
    char current[DosNameCapacity];
    DosCurrentDirectory(current);
    if (SameTextFolded(TextOf(current), FullDirectory)) return false;
    ShortText pattern = FontDirectory;
    AppendChars(pattern, "\\*.*");
    const uint8_t everything = DosAttrHidden | DosAttrSystem | DosAttrDirectory;
    DosFoundEntry entry;
    uint16_t error = DosFindFirst(AsDosName(pattern).Chars, everything, &entry);
    for (; error == 0; error = DosFindNext(&entry)) {
        if (entry.Name[0] == '.') continue;  // "." and ".."
        if ((entry.Attr & DosAttrDirectory) || !IsFileToDelete(entry.Name)) return false;
    }
    return error == DosErrorNoMoreFiles;
}

// A .TTF that would go stays where its .FOT (the slot after it) stays.
void PlanFileRemovals() {
    bool named = false;  // a file the record names stays while an entry names it
    DeletionsDue = 0;
    for (int slot = FirstSlot; slot < SlotsEnd(); slot++) {
        Fates[slot] = FateOf(slot);
        FileFate fot = Fates[slot];
        if (slot % 2 == FotFile && Fates[slot - 1] == FileFate::Deleted && fot != FileFate::Deleted &&
            fot != FileFate::Absent)
            Fates[slot - 1] = FileFate::KeptWithFot;
    }
    for (int slot = FirstSlot; slot < SlotsEnd(); slot++) {
        if (Fates[slot] == FileFate::KeptNamed || Fates[slot] == FileFate::KeptWithFot) named = true;
        if (Fates[slot] == FileFate::Deleted) DeletionsDue++;
    }
    RecordGoes = RecordFound && !named && !UnrecordedLinesStay;
    RecordRewritten = RecordFound && !RecordGoes;
    if (RecordGoes) DeletionsDue++;
    DirectoryGoes = DirectoryGoesToo();
    if (DeletionsDue > 0 || DirectoryGoes) FontFilesDue = true;
}

void CheckWindowsRemovals() {
    if (WindowsChangeDue) CheckSafeFile(WinIniPath, SafeWriteRule::ReplaceExisting);
    for (int slot = FirstSlot; slot < SlotsEnd(); slot++)
        if (Fates[slot] == FileFate::Deleted) CheckRemovableFile(FileOf(slot));
    if (RecordGoes) CheckRemovableFile(RecordPath());
    if (RecordRewritten) CheckSafeFile(RecordPath(), SafeWriteRule::InPlaceWhenNew);
}

static void WritePathLine(const char* before, const ShortText& path, const char* after) {
    WriteChars(before);
    WriteText(path);
    WriteLine(after);
}

void AnnounceFileRemovals() {
    static const char* const KeptBecause[] = {
        nullptr, nullptr, ": not the file this program wrote", ": WIN.INI still names it",
        ": its .FOT file stays", ": no record says this program wrote it"};
    for (int slot = FirstSlot; slot < SlotsEnd(); slot++) {
        FileFate fate = Fates[slot];
        if (fate == FileFate::Deleted) WritePathLine("Going to delete  ", FileOf(slot), "");
        else if (fate != FileFate::Absent) WritePathLine("Keeping  ", FileOf(slot), KeptBecause[(int)fate]);
    }
    if (RecordGoes) WritePathLine("Going to delete  ", RecordPath(), "");
    if (RecordRewritten) WritePathLine("Going to rewrite  ", RecordPath(), ": it names only what stays");
    if (DirectoryGoes) WritePathLine("Going to remove  ", FontDirectory, "");
}

// The lines of WIN.INI without the installer's entries: every other line, blank
// and comment lines of [fonts] among them, as it was.
static void DropInstallersEntries(TextFile& saved, SafeFile& winIni) {
    WriteChars("Removing fonts .. ");
    SectionWalk walk;
    StartSectionWalk(walk, false);
    ShortText line;
    while (ReadFontsLine(saved, walk, line)) {
        if (walk.InBody && RemovableRow(saved, line) > 0) continue;
        CopyLineWhole(saved, line, winIni);
    }
}

void RemoveFontsFromWindows() {
    SavedFile saved;
    SaveIniFile(saved, WinIniPath, WinIniBackupName);
    RequireReadAlike(saved, SearchRead);
    RewriteIniFile(saved, DropInstallersEntries);
}

// One file deleted, counted, and a stop point after it.
static void DeleteOne(const ShortText& path, int& deleted) {
    WritePathLine("Deleting  ", path, "");
    RemoveFile(path, "DeleteFile");
    NoteFilesDeleted(++deleted, DeletionsDue, FontDirectory);
    StopHereOnBreak();
}

// True when a file the record names, which the plan found absent, is there after
// all (a look that failed): the record must stay to name it.
static bool RecordedFileAppeared() {
    for (int slot = FirstSlot; slot < SlotsEnd(); slot++)
        if (RecordedFileOf(slot).Named && Fates[slot] == FileFate::Absent && IsFile(FileOf(slot), "DeleteFile"))
            return true;
    return false;
}

// The record with only the files that stay named, as the installation wrote them.
static void RewriteRecord() {
    for (int slot = FirstSlot; slot < SlotsEnd(); slot++)
        if (Fates[slot] != FileFate::KeptNamed && Fates[slot] != FileFate::KeptWithFot)
            RecordedFileOf(slot).Named = false;
    WriteChars("Rewriting ");
    WriteText(RecordPath());
    WriteChars(" .. ");
    SafeFile& record = BeginRecord();
    WriteFileRecordLines(record, RecordedFiles);
    FinishSafeFile(record);
    WriteLine("Done");
    NoteWritten(RecordPath());
    StopHereOnBreak();
}

void DeleteFontFiles() {
    int deleted = 0;
    for (int slot = FirstSlot; slot < SlotsEnd(); slot++)
        if (Fates[slot] == FileFate::Deleted) DeleteOne(FileOf(slot), deleted);
    if (RecordGoes && RecordedFileAppeared()) {
        WritePathLine("Keeping  ", RecordPath(), ": a file it names is there after all");
        return;
    }
    if (RecordGoes) DeleteOne(RecordPath(), deleted);
    if (RecordRewritten) RewriteRecord();
    if (!DirectoryGoes) return;
    if (!RemoveDirectoryWhenEmpty(FontDirectory, "RemoveDirectory")) {
        WritePathLine("Keeping  ", FontDirectory, ": it is not empty");
        return;
    }
    WritePathLine("Removed:  ", FontDirectory, "");
    NoteRemoved(FontDirectory);
    StopHereOnBreak();
}
