// contract_main.cpp: the platform contract test, one freestanding program built for
// both platforms (CONTRACT.EXE for DOS, contract for the host). It calls the services
// of platform/platform.h and the file location toolkit and prints one line per check;
// run_contract.py runs it on the same fixture disk on both and compares the lines
// with expected.txt. The first key chooses the part: F the file services, P the PATH
// walk, H the hidden entries (DOS only: the host has no hidden attribute), and on
// DOS only I the INT 23h and INT 24h handlers, B a Ctrl-Break that is not held, K
// critical errors asked about on the screen.
#include "platform/platform.h"
#include "text/file_location.h"
#ifdef QORVAL_CONTRACT_DOS
#include "platform/dos/dos_calls.h"
#include "platform/dos/session.h"
#endif

// ---- Printing --------------------------------------------------------------------

static uint16_t Length(const char* s) {
    uint16_t n = 0;
    while (s[n]) n++;
    return n;
}

static void Put(const char* s) { DosWriteConsole(s, Length(s)); }

static void PutNumber(uint32_t value) {
    char digits[11];
    int n = 10;
    digits[n] = 0;
    do {
        digits[--n] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    Put(digits + n);
}

static void PutHex(uint8_t value) {
    const char* hex = "0123456789ABCDEF";
    char text[5] = {'0', 'x', hex[value >> 4], hex[value & 15], 0};
    Put(text);
}

static void EndLine() { Put("\r\n"); }

// "[text]" with bytes below 32 shown as \xNN, so that every byte is visible.
static void PutQuoted(const char* bytes, uint16_t count) {
    Put("[");
    for (uint16_t i = 0; i < count; i++) {
        uint8_t c = (uint8_t)bytes[i];
        if (c < 32) {
            const char* hex = "0123456789ABCDEF";
            char text[5] = {'\\', 'x', hex[c >> 4], hex[c & 15], 0};
            Put(text);
        } else {
            DosWriteConsole(&bytes[i], 1);
        }
    }
    Put("]");
}

static void PutText(const ShortText& text) { PutQuoted((const char*)text.Chars, text.Length); }

// "name arg -> error" lines share this start.
static void Check(const char* name, const char* argument) {
    Put(name);
    Put(" ");
    PutQuoted(argument, Length(argument));
    Put(" -> ");
}

static void PutAttributes(uint8_t attr) {
    PutHex(attr);
    Put(" ");
    const char* letters = "rhsvda";
    for (int bit = 0; bit < 6; bit++)
        if (attr & (1 << bit)) {
            char letter[2] = {letters[bit], 0};
            Put(letter);
        }
    if ((attr & 0x3F) == 0) Put("-");
}

// ---- Directory search --------------------------------------------------------------

const int FoundRoom = 24;

static bool NameBefore(const char* a, const char* b) {
    for (int i = 0;; i++) {
        if (a[i] != b[i]) return (uint8_t)a[i] < (uint8_t)b[i];
        if (!a[i]) return false;
    }
}

// Searches `pattern` with `mask` and prints the entries sorted by name (directory
// order differs between the platforms), then the code that ended the search.
static void CheckSearch(const char* pattern, uint8_t mask) {
    static DosFoundEntry found[FoundRoom];
    int count = 0;
    Put("find ");
    PutQuoted(pattern, Length(pattern));
    Put(" mask ");
    PutHex(mask);
    Put(" ->");
    uint16_t error = DosFindFirst(pattern, mask, &found[0]);
    while (error == 0 && count < FoundRoom) {
        count++;
        if (count < FoundRoom) error = DosFindNext(&found[count]);
    }
    for (int i = 1; i < count; i++)  // insertion sort by name
        for (int j = i; j > 0 && NameBefore(found[j].Name, found[j - 1].Name); j--) {
            DosFoundEntry swap = found[j];
            found[j] = found[j - 1];
            found[j - 1] = swap;
        }
    for (int i = 0; i < count; i++) {
        Put(" ");
        Put(found[i].Name);
        Put("(");
        PutAttributes(found[i].Attr);
        if (!(found[i].Attr & DosAttrDirectory)) {
            Put(" ");
            PutNumber(found[i].Size);
        }
        Put(")");
    }
    Put(" end ");
    PutNumber(error);
    EndLine();
}

// ---- Files -----------------------------------------------------------------------

static void CheckAttributes(const char* name) {
    Check("attributes", name);
    uint8_t attr = 0;
    uint16_t error = DosGetAttributes(name, &attr);
    PutNumber(error);
    if (!error) {
        Put(" ");
        PutAttributes(attr);
    }
    EndLine();
}

// Opens `name` for reading and prints its whole content and the error codes.
static void CheckContent(const char* name) {
    Check("content", name);
    uint16_t handle;
    uint16_t error = DosOpenForReading(name, &handle);
    PutNumber(error);
    if (error) {
        EndLine();
        return;
    }
    char buffer[64];
    uint16_t done = 0;
    error = DosRead(handle, buffer, sizeof buffer, &done);
    Put(" read ");
    PutNumber(error);
    Put(" ");
    PutQuoted(buffer, done);
    error = DosRead(handle, buffer, sizeof buffer, &done);  // at the end: nothing
    Put(" again ");
    PutNumber(error);
    Put(" ");
    PutNumber(done);
    Put(" close ");
    PutNumber(DosClose(handle));
    EndLine();
}

// Writes `text` through a handle from create (or open for writing) and closes it.
static void CheckWrite(const char* how, const char* name, const char* text) {
    Check(how, name);
    uint16_t handle;
    bool create = how[0] == 'c';
    uint16_t error = create ? DosCreate(name, &handle) : DosOpenForWriting(name, &handle);
    PutNumber(error);
    if (!error) {
        uint16_t done = 0;
        Put(" write ");
        PutNumber(DosWrite(handle, text, Length(text), &done));
        Put(" ");
        PutNumber(done);
        Put(" close ");
        PutNumber(DosClose(handle));
        Put(" close again ");
        PutNumber(DosClose(handle));
    }
    EndLine();
}

// Reads through a handle from create, writes through one open for reading, and writes
// zero bytes through one open for writing (which cuts the file there on DOS).
static void CheckHandleModes() {
    uint16_t handle, done = 0;
    char buffer[8];
    Check("create then read", "MODES.TXT");
    PutNumber(DosCreate("MODES.TXT", &handle));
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
    Put(" write ");
    PutNumber(DosWrite(handle, "x", 1, &done));
    Put(" ");
    PutNumber(done);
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

static void CheckDelete(const char* name) {
    Check("delete", name);
    PutNumber(DosDelete(name));
    EndLine();
}

static void CheckRename(const char* from, const char* to) {
    Check("rename", from);
    PutQuoted(to, Length(to));
    Put(" -> ");
    PutNumber(DosRename(from, to));
    EndLine();
}

static void CheckMakeDirectory(const char* name) {
    Check("mkdir", name);
    PutNumber(DosMakeDirectory(name));
    EndLine();
}

static void CheckSetAttributes(const char* name, uint8_t attr) {
    Check("set attributes", name);
    PutNumber(attr);
    Put(" -> ");
    PutNumber(DosSetAttributes(name, attr));
    EndLine();
}

static void CheckRemoveDirectory(const char* name) {
    Check("rmdir", name);
    PutNumber(DosRemoveDirectory(name));
    EndLine();
}

static void CheckExpand(const char* name) {
    Check("expand", name);
    char full[DosNameCapacity];
    PutNumber(DosExpandPath(name, full));
    Put(" ");
    PutQuoted(full, Length(full));
    EndLine();
}

static void CheckFileExists(const char* name) {
    Check("FileExists", name);
    Put(FileExists(TextOf(name)) ? "true" : "false");
    EndLine();
}

static void CheckResolveExisting(const char* name) {
    Check("ResolveExisting", name);
    PutText(ResolveExisting(TextOf(name)));
    EndLine();
}

// ---- The parts -------------------------------------------------------------------

static void CheckKey() {
    Put("key -> ");
    PutNumber(DosReadKey());
    EndLine();
}

static void CheckSetting() {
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
}

static void CheckSearches() {
    const uint8_t masks[] = {0x00, 0x01, 0x10, 0x31, 0x02};
    for (uint8_t mask : masks) CheckSearch("C:\\FIND\\*.*", mask);
    CheckSearch("C:\\FIND\\*.TXT", 0x31);
    CheckSearch("\\FIND\\SUB*", 0x10);
    CheckSearch("C:\\*.*", 0x10);
    CheckSearch("C:\\FIND\\*.XYZ", 0x31);
    CheckSearch("C:\\FIND\\NOFILE.TXT", 0x00);
    CheckSearch("C:\\NOSUCH\\*.*", 0x31);
    CheckSearch("C:\\FIND\\PLAIN.TXT\\*.*", 0x31);
    CheckSearch("C:\\BARE\\*.*", 0x10);  // names without an extension
    CheckSearch("C:\\FIND\\*", 0x10);
    CheckSearch("C:\\FIND\\*.", 0x10);
    CheckSearch("C:\\FIND\\?????.TXT", 0x00);
    CheckSearch("C:\\FIND\\PLAIN.TXT", 0x00);
    CheckSearch("C:\\FIND\\SUBDIR", 0x10);
    CheckSearch("C:\\FIND\\SUBDIR", 0x00);
    CheckSearch("C:/FIND/*.TXT", 0x00);
    CheckSearch("C:\\FIND\\", 0x10);
    CheckSearch("Q:\\*.*", 0x10);
}

// Attributes and contents; nothing is changed.
static void CheckReading() {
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

// A name whose directory part runs through a file (WEBFONTS here is a file, and so
// is C:\WIN.INI): every call is path not found (3), and both files stay as they are.
static void CheckThroughFile() {
    CheckAttributes("WEBFONTS\\X.TTF");
    CheckContent("WEBFONTS\\X.TTF");
    CheckWrite("create", "WEBFONTS\\X.TTF", "x");
    CheckWrite("open for writing", "WEBFONTS\\X.TTF", "x");
    CheckWrite("create", "WEBFONTS\\SUB\\X.TTF", "x");
    CheckWrite("create", "C:\\WIN.INI\\TEST\\THROUGH.TXT", "x");
    CheckMakeDirectory("WEBFONTS\\SUB");
    CheckRename("PLAIN.TXT", "WEBFONTS\\PLAIN.TXT");
    CheckRename("WEBFONTS\\WEBFONTS", "MOVED.TXT");
    CheckDelete("WEBFONTS\\WEBFONTS");
    CheckDelete("C:\\WIN.INI\\WIN.INI");
    CheckFileExists("C:\\WIN.INI\\WIN.INI");
    CheckResolveExisting("WEBFONTS\\WEBFONTS");
    CheckAttributes("C:\\TEST\\THROUGH.TXT");
    CheckAttributes("MOVED.TXT");
    CheckContent("WEBFONTS");
    CheckContent("C:\\WIN.INI");
    CheckContent("PLAIN.TXT");
}

// The result of an attribute query alone (a new file's archive bit is DOSBox's
// own: dosbox-deviations.txt).
static void CheckLook(const char* name) {
    uint8_t attr;
    Check("look", name);
    PutNumber(DosGetAttributes(name, &attr));
    EndLine();
}

// In a directory the program made, whatever it made there is found, in the
// spelling it was made in or another; what it did not make is absent. A file
// tested for and then opened reads whole.
static void CheckMadeDirectory() {
    CheckMakeDirectory("MADE");
    CheckLook("MADE\\ONE.TXT");
    CheckWrite("create", "MADE\\ONE.TXT", "one");
    CheckLook("MADE\\ONE.TXT");
    CheckWrite("create", "MADE\\two.txt", "two");
    CheckLook("MADE\\TWO.TXT");
    CheckLook("MADE\\THREE.TXT");
    CheckWrite("create", "made\\FOUR.TXT", "four");
    CheckLook("MADE\\FOUR.TXT");
    CheckFileExists("MADE\\ONE.TXT");
    CheckContent("MADE\\ONE.TXT");
    CheckRename("MADE\\ONE.TXT", "MADE\\FIVE.TXT");
    CheckFileExists("MADE\\FIVE.TXT");
    CheckLook("MADE\\ONE.TXT");
    CheckContent("MADE\\FIVE.TXT");
    CheckMakeDirectory("MADE2");
    CheckWrite("create", "MADE2\\LONGNAME1.TXT", "cut");
    CheckLook("MADE2\\LONGNAME.TXT");
}

// Every change works on a file of its own, so that one failure cannot change the
// outcome of another check.
static void CheckWriting() {
    CheckWrite("create", "NEW.TXT", "hello\r\n");
    CheckContent("NEW.TXT");
    CheckAttributes("NEW.TXT");
    CheckWrite("open for writing", "NEW.TXT", "J");
    CheckContent("NEW.TXT");
    CheckWrite("create", "new.txt", "");
    CheckContent("NEW.TXT");
    CheckWrite("create", "RO_CREAT.TXT", "x");
    CheckContent("RO_CREAT.TXT");
    CheckWrite("open for writing", "RO_OPEN.TXT", "x");
    CheckContent("RO_OPEN.TXT");
    CheckWrite("open for writing", "MISSING.TXT", "x");
    CheckWrite("create", "C:\\NOSUCH\\NEW.TXT", "x");
    CheckWrite("create", "SUBDIR", "x");
    CheckAttributes("SUBDIR");
    CheckWrite("create", "A*B.TXT", "x");
    CheckWrite("create", "A.B.C", "x");
    CheckWrite("create", "LONGFILENAME.TEXT", "long");
    CheckContent("LONGFILE.TEX");
    CheckHandleModes();

    CheckDelete("DELME.TXT");
    CheckAttributes("DELME.TXT");
    CheckDelete("DELME.TXT");
    CheckDelete("RO_DEL.TXT");
    CheckAttributes("RO_DEL.TXT");
    CheckDelete("SUBDIR");
    CheckAttributes("SUBDIR");
    CheckDelete("C:\\NOSUCH\\DELME.TXT");

    CheckRename("OLD.TXT", "RENAMED.TXT");
    CheckAttributes("OLD.TXT");
    CheckContent("RENAMED.TXT");
    CheckRename("RENAMED.TXT", "TARGET.TXT");
    CheckContent("RENAMED.TXT");
    CheckContent("TARGET.TXT");
    CheckRename("MISSING.TXT", "OTHER.TXT");
    CheckRename("RENAMED.TXT", "SUBDIR\\MOVED.TXT");
    CheckContent("SUBDIR\\MOVED.TXT");
    CheckRename("TARGET.TXT", "D:\\TARGET.TXT");
    CheckRename("MOVEME.TXT", "C:\\NOSUCH\\MOVEME.TXT");
    CheckContent("MOVEME.TXT");

    CheckMakeDirectory("NEWDIR");
    CheckAttributes("NEWDIR");
    CheckMakeDirectory("NEWDIR");
    CheckMakeDirectory("C:\\NOSUCH\\SUB");
    CheckWrite("create", "NEWDIR\\INSIDE.TXT", "inside");
    CheckContent("C:\\TEST\\NEWDIR\\INSIDE.TXT");
    CheckMakeDirectory("TAKEN.TXT");

    CheckSetAttributes("SETATTR.TXT", DosAttrReadOnly | DosAttrArchive);
    CheckAttributes("SETATTR.TXT");
    CheckSetAttributes("SETATTR.TXT", DosAttrArchive);
    CheckAttributes("C:\\TEST\\SETATTR.TXT");
    CheckSetAttributes("SETATTR.TXT", DosAttrDirectory);
    CheckSetAttributes("SUBDIR", DosAttrArchive);
    CheckSetAttributes("MISSING.TXT", DosAttrArchive);
    CheckSetAttributes("C:\\NOSUCH\\X.TXT", DosAttrArchive);
    CheckRemoveDirectory("NEWDIR");  // it holds INSIDE.TXT
    CheckRemoveDirectory("TAKEN.TXT");
    CheckRemoveDirectory("C:\\NOSUCH");
    CheckRemoveDirectory("C:\\TEST");  // the current directory
    CheckDelete("NEWDIR\\INSIDE.TXT");
    CheckRemoveDirectory("NEWDIR");
    CheckAttributes("NEWDIR");
    CheckThroughFile();
    CheckAttributes("TAKEN.TXT");

    CheckRename("RO_REN.TXT", "RO_NEW.TXT");
    CheckAttributes("RO_NEW.TXT");
    CheckRename("DIRREN", "DIRNEW");
    CheckAttributes("DIRNEW");
    CheckContent("DIRNEW\\INNER.TXT");

    CheckMadeDirectory();

    // Wildcards outside a directory search; last, as a drive that took them
    // would change every file they match.
    CheckContent("C:\\WILD\\*.TXT");
    CheckAttributes("C:\\WILD\\*.TXT");
    CheckRename("C:\\WILD\\*.TXT", "C:\\WILD\\*.BAK");
    CheckDelete("C:\\WILD\\*.TXT");
    CheckMakeDirectory("C:\\WILD\\*.DIR");
    CheckSetAttributes("C:\\WILD\\*.TXT", DosAttrArchive);
    CheckRemoveDirectory("C:\\WILD\\*.*");
    CheckSearch("C:\\WILD\\*.*", 0x10);
}

static void CheckNames() {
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

static void CheckPathWalk() {
    char path[256];
    Put("PATH -> ");
    PutQuoted(path, DosPathVariable(path, sizeof path));
    EndLine();
    Put("FindOnPath [WIN.INI] -> ");
    PutText(FindOnPath(TextOf("WIN.INI")));
    EndLine();
}

static void CheckHidden() {
    const uint8_t masks[] = {0x00, 0x01, 0x10, 0x31, 0x02, 0x12};
    for (uint8_t mask : masks) CheckSearch("C:\\HIDE\\*.*", mask);
    CheckAttributes("C:\\HIDE\\HIDDEN.TXT");
    CheckContent("C:\\HIDE\\HIDDEN.TXT");
    CheckFileExists("C:\\HIDE\\HIDDEN.TXT");
    CheckResolveExisting("C:\\HIDE\\HIDDEN.TXT");
}

#ifdef QORVAL_CONTRACT_DOS
// ---- DOS only: the INT 23h and INT 24h handlers ------------------------------------
// The program raises the interrupts itself, with the registers DOS would set.

static void PutYesNo(bool yes) { Put(yes ? "yes" : "no"); }

// A character device's header: attribute bit 15 at offset 4, the name at 0Ah.
static const uint8_t PrinterHeader[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0, 0, 0, 0,
                                          'P', 'R', 'N', ' ', ' ', ' ', ' ', ' '};

// INT 24h with AH, AL and DI as given and BP:SI at the printer's header: the answer
// in AL, and whether every other register came back as it was.
static uint8_t RaiseCriticalError(uint16_t ax, uint16_t di, bool* kept) {
    uint16_t a = ax, b = 0x1234, c = 0x5678, d = 0x9ABC, si = Near(PrinterHeader), i = di;
    asm volatile("pushl %%ebp\n\tmovw %%ds, %%bp\n\tint $0x24\n\tpopl %%ebp"
                 : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(si), "+D"(i)
                 :
                 : "memory");
    *kept = b == 0x1234 && c == 0x5678 && d == 0x9ABC && si == Near(PrinterHeader) && i == di;
    return (uint8_t)a;
}

static void CheckCriticalError(const char* what, uint16_t ax, uint16_t di) {
    Put("int 24h ");
    Put(what);
    Put(" -> ");
    bool kept;
    PutNumber(RaiseCriticalError(ax, di, &kept));
    Put(kept ? " registers kept" : " registers changed");
    EndLine();
}

static void RaiseBreak() { asm volatile("int $0x23" : : : "memory"); }

// The far pointer stored at seg:offset.
static uint32_t FarPointerAt(uint16_t segment, uint16_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--) value = value << 8 | PeekFar(segment, (uint16_t)(offset + i));
    return value;
}

static void CheckVectors(const char* when) {
    Put(when);
    Put(": INT 23h own ");
    PutYesNo(VectorIsOwn(0x23));
    Put(", INT 24h own ");
    PutYesNo(VectorIsOwn(0x24));
    // The PSP keeps the vectors DOS had when it started the program (0Eh, 12h).
    Put(", both as at the start ");
    PutYesNo(FarPointerAt(0, 0x23 * 4) == FarPointerAt(PspSegment, 0x0E) &&
             FarPointerAt(0, 0x24 * 4) == FarPointerAt(PspSegment, 0x12));
    EndLine();
}

static void CheckInterrupts() {
    CheckVectors("at start");
    DosHoldBreak(true);
    RaiseBreak();
    Put("held break: int 23h returns, taken ");
    PutYesNo(DosTakeBreak());
    Put(", taken again ");
    PutYesNo(DosTakeBreak());
    EndLine();
    RaiseBreak();
    DosHoldBreak(false);
    Put("break while held, then released: taken ");
    PutYesNo(DosTakeBreak());
    EndLine();
    // The console is redirected: every answer is given without a word or a key.
    CheckCriticalError("[disk C, writing, not ready; fail, retry, ignore allowed]", 0x3902, 0x02);
    CheckCriticalError("[disk A, reading, sector not found; retry, ignore allowed]", 0x3000, 0x08);
    CheckCriticalError("[disk C, writing, general failure; ignore allowed]", 0x2102, 0x0C);
    CheckCriticalError("[device PRN, out of paper; fail, retry allowed]", 0x9900, 0x09);
    RestoreHandlers();
    CheckVectors("after RestoreHandlers");
}

// On the screen and the keyboard (tests/screen/critical_error_screen.py presses the
// keys): each INT 24h is answered by a key, and the line the handler wrote is read
// back from the text screen (B800:0000, the row above the cursor). Every answer and
// line goes to ASKED.TXT in the current directory: "answer|line".
static void KeepAskedLine(uint16_t handle, uint8_t answer) {
    DosRegisters cursor = {.ax = 0x0300};  // INT 10h 03h: DH the cursor's row
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(cursor.ax), "+b"(cursor.bx), "=c"(cursor.cx), "=d"(cursor.dx)
                 :
                 : "memory");
    char line[84];
    uint16_t n = 0;
    line[n++] = (char)('0' + answer);
    line[n++] = '|';
    uint16_t row = (uint16_t)((cursor.dx >> 8) - 1);
    for (uint16_t column = 0; column < 80; column++)
        line[n++] = (char)PeekFar(0xB800, (uint16_t)((row * 80 + column) * 2));
    while (n > 2 && line[n - 1] == ' ') n--;
    line[n++] = '\r';
    line[n++] = '\n';
    uint16_t done;
    DosWrite(handle, line, n, &done);
}

static void CheckCriticalErrorAsked() {
    const struct {
        uint16_t ax, di;
    } errors[] = {{0x3902, 0x02}, {0x3902, 0x02}, {0x9900, 0x09}, {0x3000, 0x08}};
    uint16_t handle;
    if (DosCreate("ASKED.TXT", &handle) != 0) return;
    for (const auto& e : errors) {
        bool kept;
        KeepAskedLine(handle, RaiseCriticalError(e.ax, e.di, &kept));
    }
    DosClose(handle);
}

// The hint of a file off the PATH goes to handle 2, the screen, while standard
// output is a file: the two rows above the cursor are read back from the text
// screen and printed.
static void CheckHintOnTheScreen() {
    DosHintFileOffPath("WIN.INI", "C:\\WINDOWS");
    DosHintFileOffPath("WIN.INI", "");
    DosRegisters cursor = {.ax = 0x0300};  // INT 10h 03h: DH the cursor's row
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(cursor.ax), "+b"(cursor.bx), "=c"(cursor.cx), "=d"(cursor.dx)
                 :
                 : "memory");
    for (uint16_t back = 2; back >= 1; back--) {
        uint16_t row = (uint16_t)((cursor.dx >> 8) - back);
        char line[81];
        uint16_t n = 0;
        for (uint16_t column = 0; column < 80; column++)
            line[n++] = (char)PeekFar(0xB800, (uint16_t)((row * 80 + column) * 2));
        while (n > 0 && line[n - 1] == ' ') n--;
        line[n] = 0;
        Put("hint on the screen: ");
        Put(line);
        EndLine();
    }
}

// A Ctrl-Break that is not held ends the run at once, with exit code 0.
static void CheckBreakNotHeld() {
    Put("int 23h, not held ->");
    EndLine();
    RaiseBreak();
    Put("still running");
    EndLine();
}
#endif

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
        CheckNames();
        CheckWriting();
        CheckKey();  // a function key in the input: 0, then its code
        CheckKey();
        CheckKey();  // then the input is exhausted: Ctrl-C, every time
        CheckKey();
    } else if (part == 'P') {
        CheckPathWalk();
    } else if (part == 'H') {
        CheckHidden();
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
