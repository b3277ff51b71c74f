// search_checks.cpp: the contract test's checks of the directory search
// (DosFindFirst, DosFindNext): masks, patterns, names without an extension, paths
// that are not there, hidden entries.
#include "tests/contract/checks.h"

const int FoundRoom = 24;

static bool NameBefore(const char* a, const char* b) {
    for (int i = 0;; i++) {
        if (a[i] != b[i]) return (uint8_t)a[i] < (uint8_t)b[i];
        if (!a[i]) return false;
    }
}

// Searches `pattern` with `mask` and prints the entries sorted by name (directory
// order differs between the platforms), then the code that ended the search.
void CheckSearch(const char* pattern, uint8_t mask) {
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

void CheckSearches() {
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

// The hidden entries: DOS only, the host has no hidden attribute.
void CheckHiddenEntries() {
    const uint8_t masks[] = {0x00, 0x01, 0x10, 0x31, 0x02, 0x12};
    for (uint8_t mask : masks) CheckSearch("C:\\HIDE\\*.*", mask);
    CheckAttributes("C:\\HIDE\\HIDDEN.TXT");
    CheckContent("C:\\HIDE\\HIDDEN.TXT");
    CheckFileExists("C:\\HIDE\\HIDDEN.TXT");
    CheckResolveExisting("C:\\HIDE\\HIDDEN.TXT");
}
