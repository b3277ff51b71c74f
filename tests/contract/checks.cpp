// checks.cpp: the printing of the contract test's lines, and the one-line checks
// of single calls.
#include "tests/contract/checks.h"

#include "text/file_location.h"

// ---- Printing --------------------------------------------------------------------

uint16_t Length(const char* s) {
    uint16_t n = 0;
    while (s[n]) n++;
    return n;
}

void Put(const char* s) { DosWriteConsole(s, Length(s)); }

void PutNumber(uint32_t value) {
    char digits[11];
    int n = 10;
    digits[n] = 0;
    do {
        digits[--n] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    Put(digits + n);
}

void PutHex(uint8_t value) {
    const char* hex = "0123456789ABCDEF";
    char text[5] = {'0', 'x', hex[value >> 4], hex[value & 15], 0};
    Put(text);
}

void EndLine() { Put("\r\n"); }

void PutQuoted(const char* bytes, uint16_t count) {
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

void PutText(const ShortText& text) { PutQuoted((const char*)text.Chars, text.Length); }

void Check(const char* name, const char* argument) {
    Put(name);
    Put(" ");
    PutQuoted(argument, Length(argument));
    Put(" -> ");
}

void PutAttributes(uint8_t attr) {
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

void PutYesNo(bool yes) { Put(yes ? "yes" : "no"); }

// ---- One call, one line ------------------------------------------------------------

void CheckAttributes(const char* name) {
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

void CheckContent(const char* name) {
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

void CheckWrite(const char* how, const char* name, const char* text) {
    Check(how, name);
    uint16_t handle;
    bool create = how[0] == 'c';
    uint16_t error = create ? DosCreateNew(name, &handle) : DosOpenForWriting(name, &handle);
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

void CheckDelete(const char* name) {
    Check("delete", name);
    PutNumber(DosDelete(name));
    EndLine();
}

// A delete given the attributes of a look just before, which the DOS port then
// refuses by.
void CheckDeleteLooked(const char* name) {
    Check("delete by its look", name);
    uint8_t attr = 0;
    uint16_t error = DosGetAttributes(name, &attr);
    PutNumber(error);
    if (!error) {
        Put(" delete ");
        PutNumber(DosDelete(name, attr));
    }
    EndLine();
}

void CheckRename(const char* from, const char* to) {
    Check("rename", from);
    PutQuoted(to, Length(to));
    Put(" -> ");
    PutNumber(DosRename(from, to));
    EndLine();
}

void CheckMakeDirectory(const char* name) {
    Check("mkdir", name);
    PutNumber(DosMakeDirectory(name));
    EndLine();
}

// A directory made where a look just before found no entry, which the DOS port
// then does not look for again.
void CheckMakeDirectoryLooked(const char* name) {
    Check("mkdir after its look", name);
    uint8_t attr;
    uint16_t error = DosGetAttributes(name, &attr);
    PutNumber(error);
    if (error == DosErrorFileNotFound) {
        Put(" mkdir ");
        PutNumber(DosMakeDirectory(name, true));
    }
    EndLine();
}

void CheckSetAttributes(const char* name, uint8_t attr) {
    Check("set attributes", name);
    PutNumber(attr);
    Put(" -> ");
    PutNumber(DosSetAttributes(name, attr));
    EndLine();
}

void CheckRemoveDirectory(const char* name) {
    Check("rmdir", name);
    PutNumber(DosRemoveDirectory(name));
    EndLine();
}

void CheckExpand(const char* name) {
    Check("expand", name);
    char full[DosNameCapacity];
    PutNumber(DosExpandPath(name, full));
    Put(" ");
    PutQuoted(full, Length(full));
    EndLine();
}

void CheckFileExists(const char* name) {
    Check("FileExists", name);
    Put(FileExists(TextOf(name)) ? "true" : "false");
    EndLine();
}

void CheckResolveExisting(const char* name) {
    Check("ResolveExisting", name);
    PutText(ResolveExisting(TextOf(name)));
    EndLine();
}

// (A new file's archive bit is DOSBox's own: dosbox-deviations.txt.)
void CheckLook(const char* name) {
    uint8_t attr;
    Check("look", name);
    PutNumber(DosGetAttributes(name, &attr));
    EndLine();
}
