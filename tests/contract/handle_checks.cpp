// handle_checks.cpp: the contract test's checks of the calls on handles (open,
// create, read, write, commit, close, whether a device) and of the file blocks.
// Each reports its own failure, at the call that failed, and holds nothing back
// for a later call.
#include "tests/contract/checks.h"

// Attributes and contents; nothing is changed.
void CheckReading() {
    CheckAttributes("C:\\FIND\\PLAIN.TXT");
    CheckAttributes("C:\\FIND\\READONLY.TXT");
    CheckAttributes("C:\\FIND\\SUBDIR");
    CheckAttributes("C:\\FIND\\MISSING.TXT");
    CheckAttributes("C:\\NOSUCH\\MISSING.TXT");
    CheckAttributes("plain.txt");
    CheckContent("PLAIN.TXT");
    CheckContent("READONLY.TXT");
    CheckContent("MISSING.TXT");
    CheckContent("C:\\NOSUCH\\MISSING.TXT");
    CheckContent("SUBDIR");
}

// Reads through a handle from a create, writes through one open for reading (each
// write refused by itself, and nothing held for a later call), and writes zero
// bytes through one open for writing (which cuts the file there on DOS).
static void CheckHandleModes() {
    uint16_t handle, done = 0;
    char buffer[8];
    Check("create then read", "MODES.TXT");
    PutNumber(DosCreateNew("MODES.TXT", &handle));
    Put(" write ");
    PutNumber(DosWrite(handle, "abc", 3, &done));
    Put(" read ");
    PutNumber(DosRead(handle, buffer, sizeof buffer, &done));
    Put(" ");
    PutNumber(done);
    Put(" close ");
    PutNumber(DosClose(handle));
    EndLine();
    Check("read then write", "MODES.TXT");
    PutNumber(DosOpenForReading("MODES.TXT", &handle));
    static const char Hundred[100] = {'x'};
    for (int write = 0; write < 2; write++) {
        Put(" write ");
        PutNumber(DosWrite(handle, Hundred, sizeof Hundred, &done));
        Put(" ");
        PutNumber(done);
    }
    DosFoundEntry found;
    Put(" find ");
    PutNumber(DosFindFirst("MODES.TXT", 0, &found));
    Put(" ");
    PutNumber(found.Size);
    Put(" close ");
    PutNumber(DosClose(handle));
    EndLine();
    Check("write zero bytes", "MODES.TXT");
    PutNumber(DosOpenForWriting("MODES.TXT", &handle));
    Put(" write ");
    PutNumber(DosWrite(handle, "", 0, &done));
    Put(" ");
    PutNumber(done);
    Put(" close ");
    PutNumber(DosClose(handle));
    EndLine();
    CheckContent("MODES.TXT");
}

// Files made afresh, written, read and refused.
void CheckWritingFiles() {
    CheckWrite("create new", "NEW.TXT", "hello\r\n");
    CheckContent("NEW.TXT");
    CheckAttributes("NEW.TXT");
    // What the system keeps of a file beyond its attributes, given to a new one:
    // its bytes and attributes stay as they were.
    Check("keep ownership", "C:\\FIND\\PLAIN.TXT -> NEW.TXT");
    PutNumber(DosKeepOwnership("C:\\FIND\\PLAIN.TXT", "NEW.TXT"));
    EndLine();
    CheckContent("NEW.TXT");
    CheckAttributes("NEW.TXT");
    CheckWrite("open for writing", "NEW.TXT", "J");
    CheckContent("NEW.TXT");
    CheckWrite("create new", "new.txt", "");
    CheckContent("NEW.TXT");
    CheckWrite("create new", "RO_CREAT.TXT", "x");
    CheckContent("RO_CREAT.TXT");
    CheckWrite("open for writing", "RO_OPEN.TXT", "x");
    CheckContent("RO_OPEN.TXT");
    CheckWrite("open for writing", "MISSING.TXT", "x");
    CheckWrite("create new", "C:\\NOSUCH\\NEW.TXT", "x");
    CheckWrite("create new", "A*B.TXT", "x");
    CheckWrite("create new", "A.B.C", "x");
    CheckWrite("create new", "LONGFILENAME.TEXT", "long");
    CheckContent("LONGFILE.TEX");
    CheckHandleModes();
}

// A file of `count` bytes `byte`, made afresh.
static void MakeFileOf(const char* name, char byte, uint16_t count) {
    char bytes[100];
    for (char& b : bytes) b = byte;
    uint16_t handle, done;
    if (DosCreateNew(name, &handle) != 0) return;
    for (uint16_t left = count; left > 0; left = (uint16_t)(left - done)) {
        uint16_t n = left < sizeof bytes ? left : (uint16_t)sizeof bytes;
        if (DosWrite(handle, bytes, n, &done) != 0 || done == 0) break;
    }
    DosClose(handle);
}

// How many of each letter the file holds, read a piece at a time: "600 A 0 B".
static void CheckLetters(const char* name) {
    Check("letters", name);
    uint16_t handle, done;
    uint32_t a = 0, b = 0, other = 0;
    PutNumber(DosOpenForReading(name, &handle));
    char piece[64];
    while (DosRead(handle, piece, sizeof piece, &done) == 0 && done > 0)
        for (uint16_t i = 0; i < done; i++) (piece[i] == 'A' ? a : piece[i] == 'B' ? b : other)++;
    DosClose(handle);
    Put(" ");
    PutNumber(a);
    Put(" A ");
    PutNumber(b);
    Put(" B ");
    PutNumber(other);
    Put(" other");
    EndLine();
}

// "fill [name] -> open read done close": the file read into block `block`.
static void CheckFill(const char* name, uint8_t block) {
    Check(block == 0 ? "fill block 0" : "fill block 1", name);
    uint16_t handle, done = 0;
    uint16_t error = DosOpenForReading(name, &handle);
    PutNumber(error);
    if (!error) {
        Put(" read ");
        PutNumber(DosReadIntoBlock(handle, block, DosBlockSize(), &done));
        Put(" ");
        PutNumber(done);
        Put(" close ");
        PutNumber(DosClose(handle));
    }
    EndLine();
}

// " write ERROR DONE close ERROR": block 0's first 600 bytes written through the
// handle, which is then closed.
static void PutWriteOut(uint16_t handle) {
    uint16_t done = 0;
    Put(" write ");
    PutNumber(DosWriteFromBlock(handle, 0, 600, &done));
    Put(" ");
    PutNumber(done);
    Put(" close ");
    PutNumber(DosClose(handle));
}

// The file blocks hold what the program put there, whatever calls come between;
// each call on them reports its own failure.
void CheckFileBlocks() {
    Put("block size at least 128 -> ");
    PutYesNo(DosBlockSize() >= 128);
    EndLine();
    // A fill of block 0, two ordinary writes to another file, then block 0
    // written out to a third: that one holds the 600 'A', the second the 100 'B'.
    MakeFileOf("AAA.TXT", 'A', 600);
    CheckFill("AAA.TXT", 0);
    MakeFileOf("BBB.TXT", 'B', 100);
    uint16_t handle, done = 0;
    Check("write out block 0", "CCC.TXT");
    PutNumber(DosCreateNew("CCC.TXT", &handle));
    PutWriteOut(handle);
    EndLine();
    CheckLetters("CCC.TXT");
    CheckLetters("BBB.TXT");
    // Read back into block 1, it matches block 0; a change put into either shows.
    CheckFill("CCC.TXT", 1);
    Put("blocks match 600 -> ");
    PutYesNo(DosBlocksMatch(600));
    DosPutIntoBlock(1, 100, "hello", 5);
    Put(", after a put into block 1 -> ");
    PutYesNo(DosBlocksMatch(600));
    Put(", the first 100 -> ");
    PutYesNo(DosBlocksMatch(100));
    char got[10] = {0};
    DosGetFromBlock(1, 98, got, 9);
    Put(", block 1 from 98 -> ");
    PutQuoted(got, 9);
    DosPutIntoBlock(0, 100, "hello", 5);
    Put(", after the same put into block 0 -> ");
    PutYesNo(DosBlocksMatch(600));
    EndLine();
    // The first of a byte in a range of a block, or the range's end.
    Put("find in block 1: h from 0 -> ");
    PutNumber(DosFindInBlock(1, 0, 600, 'h'));
    Put(", o from 100 -> ");
    PutNumber(DosFindInBlock(1, 100, 500, 'o'));
    Put(", h from 101 -> ");
    PutNumber(DosFindInBlock(1, 101, 499, 'h'));
    Put(", A in none -> ");
    PutNumber(DosFindInBlock(1, 7, 0, 'A'));
    EndLine();
    // A block written to a handle opened for reading, and calls on a handle
    // closed: each refused at that call, and the next call is not touched.
    Check("write out block 0 to a reading handle", "AAA.TXT");
    PutNumber(DosOpenForReading("AAA.TXT", &handle));
    PutWriteOut(handle);
    Put(" fill the closed handle ");
    PutNumber(DosReadIntoBlock(handle, 1, 600, &done));
    Put(" ");
    PutNumber(done);
    Put(" commit it ");
    PutNumber(DosCommit(handle));
    EndLine();
    CheckLetters("AAA.TXT");
    Check("commit a written file", "DDD.TXT");
    PutNumber(DosCreateNew("DDD.TXT", &handle));
    Put(" write ");
    PutNumber(DosWrite(handle, "ddd", 3, &done));
    Put(" commit ");
    PutNumber(DosCommit(handle));
    Put(" close ");
    PutNumber(DosClose(handle));
    EndLine();
    CheckContent("DDD.TXT");
    CheckWrite("create new", "AAA.TXT", "x");
    CheckWrite("create new", "aaa.txt", "x");
    // A file's handle is no device (a device's the host has none of: FileExists
    // checks CON and NUL on DOS).
    Check("device", "AAA.TXT");
    PutNumber(DosOpenForReading("AAA.TXT", &handle));
    Put(" ");
    PutYesNo(DosIsDevice(handle));
    Put(" close ");
    PutNumber(DosClose(handle));
    EndLine();
}
