// main_sequence.cpp: start-up, the environment gate and the main sequence.
#include "app/main_sequence.h"

#include "app/command_tail.h"
#include "app/installation.h"
#include "app/maker.h"
#include "app/uninstall.h"
#include "changes/file_copy.h"
#include "changes/safe_write.h"
#include "model/catalogue.h"
#include "model/run_state.h"
#include "platform/platform.h"
#include "scan/font_scan.h"
#include "text/console.h"
#include "text/text_file.h"

static const char ExpectedName[] = "QORVAL";

// Hebrew texts as CP862 bytes in visual order (the reading order reversed).
// "*  חייבים לקרוא )emaner( לתכנית  ": one must call (rename) the program.
static const char RenameTextA[] =
    "  \x9A\x89\x90\x8B\x9A\x8C (rename) \x80\x85\x98\x97\x8C \x8D\x89\x81\x89\x89\x87  *";
// "*  למשל,    ": for example.
static const char RenameTextB[] = "    ,\x8C\x99\x8E\x8C  *";
// "בקרו אותנו ברשת: ": visit us on the web.
static const char VisitText[] = " :\x9A\x99\x98\x81 \x85\x90\x9A\x85\x80 \x85\x98\x97\x81";
// "אותיות עבריות לכל דפדפן": Hebrew letters for every browser.
static const char SloganText[] =
    "\x8F\x94\x83\x94\x83 \x8C\x8B\x8C \x9A\x85\x89\x98\x81\x92 \x9A\x85\x89\x9A\x85\x80";

// The 58 columns between "  *" and "  *" of a framed closing line.
const int16_t FrameWidth = 58;
static_assert(sizeof QORVAL_WEB_ADDRESS - 1 + sizeof VisitText - 1 <= FrameWidth,
              "the web address does not fit in its framed line");

static const char StarLine[] = "  **************************************************************";
static const char EmptyFrameLine[] =
    "  *                                                            *";

static void PassVersionGate() {
    uint8_t major = (uint8_t)(DosVersion() & 0xFF);
    if (major == 5 || major == 6) return;
    WriteLine("Sorry, we have to stop here. ");
    WriteChars("The program is only for  Dos 5 or Dos 6, ");
    WriteLine("and Windows 3.1 or 3.11");
    DosExit(ExitStoppedBeforeWork);
}

// The DOS version gate (which may end the run), then every value of a run as it
// starts: the run values cleared, the font catalogue filled, no file open.
static void InitialiseRun() {
    PassVersionGate();
    ResetRunValues();
    FillCatalogue();
    ForgetTextFiles();
    StartSafeWrites();
    StartFileCopies();
}

// The base name of a program path: the file name after the last "\", up to its
// first ".".
static ShortText BaseNameOf(const ShortText& ownPath) {
    ShortText name = ownPath;
    DropThroughLast(name, '\\');
    if (int16_t dot = FirstPosition(name, '.')) name.Length = (uint8_t)(dot - 1);
    return name;
}

static void WriteRenameAdvice(const ShortText& ownBaseName) {
    ShortText command = TextOf("C:\\> ren ");
    AppendText(command, ownBaseName);
    AppendChars(command, ".EXE ");
    AppendChars(command, ExpectedName);
    AppendChars(command, ".EXE");
    WriteLine(StarLine);
    WriteLine(EmptyFrameLine);
    WriteChars("  *                   ");
    WriteRightAligned(TextOf(ExpectedName), 9);
    WriteLine(RenameTextA);
    WriteChars("  *  ");
    WriteRightAligned(command, 47);
    WriteLine(RenameTextB);
    WriteLine(EmptyFrameLine);
    WriteLine(StarLine);
}

// Ends the run with the rename advice unless the program file is named QORVAL.
static void CheckOwnName() {
    char path[DosNameCapacity];
    DosOwnPath(path, DosNameCapacity);
    ShortText ownBaseName = BaseNameOf(TextOf(path));
    if (SameText(ownBaseName, ExpectedName)) return;
    WriteRenameAdvice(ownBaseName);
    DosExit(ExitStoppedBeforeWork);
}

static void WriteFramedLine(const ShortText& content) {
    WriteChars("  *");
    WriteRightAligned(content, FrameWidth);
    WriteLine("  *");
}

static void WriteClosingLines() {
    EndLine();
    ShortText visit = TextOf(QORVAL_WEB_ADDRESS);
    AppendChars(visit, VisitText);
    WriteFramedLine(visit);
    WriteFramedLine(TextOf(SloganText));
}

void RunMain() {
    ShowUsageWhenAsked();
    PauseAtFullPages(true);  // until the question is answered
    InitialiseRun();
    CheckOwnName();
    bool uninstall = UninstallAsked();
    if (!uninstall) {  // the fonts here are not needed to take an installation back
        BuildScanPattern();
        ScanFontFiles();
        SortFontFiles();
    }
    WriteLine(uninstall ? "  *  Removing web hebrew fonts from Windows 3.11 and Netscape  *"
                        : "  *  Installing web hebrew fonts in Windows 3.11 and Netscape  *");
    WriteLine("  *  Version    1.2                          Updated: 25/2/97  *");
    if (uninstall) {
        RunUninstall();
    } else {
        ListFontFiles();
        RunInstallation();
    }
    WriteClosingLines();
    DosExit(RunExitCode);
}

void ProgramMain() { RunMain(); }
