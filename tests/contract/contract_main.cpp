// contract_main.cpp: the platform contract test, one freestanding program built for
// both platforms (CONTRACT.EXE for DOS, contract for the host). It calls every
// service of platform/platform.h and the file location toolkit and prints one line
// per check; run_contract.py runs it on the same fixture disk on both and compares
// the lines with expected.txt. The checks stand in files by the group of calls
// they cover (checks.h). The first key chooses the part: F the file services, P the
// PATH walk, H the hidden entries (DOS only: the host has no hidden attribute), and
// on DOS only I the INT 23h and INT 24h handlers, B a Ctrl-Break that is not held,
// K critical errors asked about on the screen.
#include "tests/contract/checks.h"

extern "C" void ProgramMain() {
    uint8_t part = DosReadKey();
    Put("part ");
    char letter[2] = {(char)part, 0};
    Put(letter);
    EndLine();
    if (part == 'F') {
        CheckSetting();
        CheckSearches();
        CheckReading();
        CheckFullPaths();
        CheckWritingFiles();
        CheckEntryChanges();
        CheckFileBlocks();
        CheckKeys();
    } else if (part == 'P') {
        CheckPathWalk();
    } else if (part == 'H') {
        CheckHiddenEntries();
#ifdef QORVAL_CONTRACT_DOS
    } else if (part == 'I') {
        CheckInterrupts();
        CheckHintOnTheScreen();
    } else if (part == 'B') {
        CheckBreakNotHeld();
    } else if (part == 'K') {
        CheckCriticalErrorAsked();
#endif
    }
    Put("done");
    EndLine();
    DosExit(0);
}
