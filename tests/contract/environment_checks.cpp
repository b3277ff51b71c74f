// environment_checks.cpp: the contract test's checks of what the program learns
// of its setting (version, own path, current directory, PATH, command tail, the
// heap, a held Ctrl-Break, keys) and of full paths and the file location toolkit.
#include "tests/contract/checks.h"
#include "text/file_location.h"

void CheckSetting() {
    uint16_t version = DosVersion();
    Put("version -> ");
    PutNumber(version & 0xFF);
    Put(".");
    PutNumber(version >> 8);
    EndLine();
    char text[DosNameCapacity];
    Put("own path -> ");
    PutQuoted(text, DosOwnPath(text, DosNameCapacity));
    EndLine();
    DosCurrentDirectory(text);
    Put("current directory -> ");
    PutQuoted(text, Length(text));
    EndLine();
    char path[256];
    Put("PATH -> ");
    PutQuoted(path, DosPathVariable(path, sizeof path));
    EndLine();
    Put("command tail -> ");
    PutQuoted(text, DosCommandTail(text, DosNameCapacity));
    EndLine();
#ifdef QORVAL_CONTRACT_DOS
    const bool closeCommits = true;  // DOS's close writes out and updates the entry
#else
    const bool closeCommits = false;  // the host's close leaves that to the commit
#endif
    Put("close commits as its port says -> ");
    PutYesNo(DosCloseCommits() == closeCommits);
    EndLine();
    // The heap of 6.5 KB: a small record, then none for a request larger than it.
    Put("allocate 16 -> ");
    PutYesNo(DosAllocate(16) != nullptr);
    Put(", 12000 -> ");
    PutYesNo(DosAllocate(12000) != nullptr);
    EndLine();
    // The keys and the output are redirected files here, not the console.
    Put("console interactive -> ");
    PutYesNo(DosConsoleIsInteractive());
    EndLine();
    // Words on the error stream stay out of standard output, whose line goes on.
    Put("words on the error stream -> ");
    DosWriteError("words\r\n", 7);
    Put("standard output goes on");
    EndLine();
    // Held, no Ctrl-Break came: nothing to take.
    DosHoldBreak(true);
    Put("break held, none came: taken ");
    PutYesNo(DosTakeBreak());
    DosHoldBreak(false);
    EndLine();
}

void CheckFullPaths() {
    CheckExpand("plain.txt");
    CheckExpand("PLAIN.TXT");
    CheckExpand(".");
    CheckExpand("..");
    CheckExpand("..\\dos\\readme.txt");
    CheckExpand(".\\SUBDIR\\..\\x.txt");
    CheckExpand("\\windows\\win.ini");
    CheckExpand("C:");
    CheckExpand("c:\\");
    CheckExpand("d:file.txt");
    CheckExpand("D:\\DATA\\FILE.TXT");
    CheckExpand("C:\\NOSUCH\\X.TXT");
    CheckExpand("c:plain.txt");
    CheckExpand("D:");
    CheckExpand("C:/FIND/PLAIN.TXT");
    CheckExpand("..\\..\\..");
    CheckExpand("longfilename.text");
    CheckExpand("A.B.C");
    CheckExpand("Q:\\X.TXT");
    CheckAttributes("C:/FIND/PLAIN.TXT");
    CheckAttributes("Q:\\X.TXT");
    CheckContent("C:\\FIND\\READONLY.TXTX");
    CheckContent("C:\\FIND\\READONLYXX.TXT");

    CheckFileExists("PLAIN.TXT");
    CheckFileExists("READONLY.TXT");
    CheckFileExists("SUBDIR");
    CheckFileExists("");
    CheckFileExists("MISSING.TXT");
    CheckFileExists("D:\\DATA\\FILE.TXT");
    CheckFileExists("CON");  // devices are not files
    CheckFileExists("NUL");
    CheckFileExists("C:\\TEST\\NUL");
    CheckFileExists("CLOCK$");

    CheckResolveExisting("plain.txt");
    CheckResolveExisting("READONLY.TXT");
    CheckResolveExisting("SUBDIR");
    CheckResolveExisting("missing.txt");
    CheckResolveExisting("..\\WIN.INI");
    CheckResolveExisting("D:\\DATA\\FILE.TXT");
    CheckResolveExisting("d:data\\file.txt");
    CheckResolveExisting("D:\\DATA");
}

void CheckPathWalk() {
    char path[256];
    Put("PATH -> ");
    PutQuoted(path, DosPathVariable(path, sizeof path));
    EndLine();
    Put("FindOnPath [WIN.INI] -> ");
    PutText(FindOnPath(TextOf("WIN.INI")));
    EndLine();
}

static void CheckKey() {
    Put("key -> ");
    PutNumber(DosReadKey());
    EndLine();
}

// A function key in the input: 0, then its code; then the input is exhausted:
// Ctrl-C, every time.
void CheckKeys() {
    for (int k = 0; k < 4; k++) CheckKey();
}
