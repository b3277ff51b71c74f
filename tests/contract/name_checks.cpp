// name_checks.cpp: the contract test's checks of the calls that change entries:
// delete, rename, make and remove a directory, set attributes; a name whose
// directory part is a file, the directory the program made, wildcards.
#include "tests/contract/checks.h"

// A name whose directory part runs through a file (WEBFONTS here is a file, and so
// is C:\WIN.INI): every call is path not found (3), and both files stay as they are.
static void CheckThroughFile() {
    CheckAttributes("WEBFONTS\\X.TTF");
    CheckContent("WEBFONTS\\X.TTF");
    CheckWrite("create new", "WEBFONTS\\X.TTF", "x");
    CheckWrite("open for writing", "WEBFONTS\\X.TTF", "x");
    CheckWrite("create new", "WEBFONTS\\SUB\\X.TTF", "x");
    CheckWrite("create new", "C:\\WIN.INI\\TEST\\THROUGH.TXT", "x");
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

// In a directory the program made, whatever it made there is found, in the
// spelling it was made in or another; what it did not make is absent. A file
// tested for and then opened reads whole.
static void CheckMadeDirectory() {
    CheckMakeDirectory("MADE");
    CheckLook("MADE\\ONE.TXT");
    CheckWrite("create new", "MADE\\ONE.TXT", "one");
    CheckLook("MADE\\ONE.TXT");
    CheckWrite("create new", "MADE\\two.txt", "two");
    CheckLook("MADE\\TWO.TXT");
    CheckLook("MADE\\THREE.TXT");
    CheckWrite("create new", "made\\FOUR.TXT", "four");
    CheckLook("MADE\\FOUR.TXT");
    CheckFileExists("MADE\\ONE.TXT");
    CheckContent("MADE\\ONE.TXT");
    CheckRename("MADE\\ONE.TXT", "MADE\\FIVE.TXT");
    CheckFileExists("MADE\\FIVE.TXT");
    CheckLook("MADE\\ONE.TXT");
    CheckContent("MADE\\FIVE.TXT");
    CheckMakeDirectory("MADE2");
    CheckWrite("create new", "MADE2\\LONGNAME1.TXT", "cut");
    CheckLook("MADE2\\LONGNAME.TXT");
}

// A directory the program found stays known to the DOS port only until a directory
// is removed (platform.h): a file made under the removed one's name is no
// directory, and a name through it is path not found on both ports.
static void CheckKnownDirectory() {
    CheckMakeDirectory("KDIR");
    CheckWrite("create new", "KDIR\\A.TXT", "a");
    CheckDelete("KDIR\\A.TXT");
    CheckRemoveDirectory("KDIR");
    CheckWrite("create new", "KDIR", "a file now");
    CheckWrite("create new", "KDIR\\B.TXT", "b");
    CheckAttributes("KDIR\\B.TXT");
    CheckContent("KDIR");
}

// Every change works on a file of its own, so that one failure cannot change the
// outcome of another check.
void CheckEntryChanges() {
    CheckDelete("DELME.TXT");
    CheckAttributes("DELME.TXT");
    CheckDelete("DELME.TXT");
    CheckDelete("RO_DEL.TXT");
    CheckAttributes("RO_DEL.TXT");
    CheckDelete("SUBDIR");
    CheckAttributes("SUBDIR");
    CheckDelete("C:\\NOSUCH\\DELME.TXT");
    CheckDeleteLooked("RO_DEL.TXT");
    CheckDeleteLooked("SUBDIR");
    CheckWrite("create new", "LOOKED.TXT", "x");
    CheckDeleteLooked("LOOKED.TXT");
    CheckAttributes("LOOKED.TXT");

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
    CheckWrite("create new", "NEWDIR\\INSIDE.TXT", "inside");
    CheckContent("C:\\TEST\\NEWDIR\\INSIDE.TXT");
    CheckMakeDirectory("TAKEN.TXT");
    CheckMakeDirectoryLooked("LOOKDIR");
    CheckAttributes("LOOKDIR");
    CheckRemoveDirectory("LOOKDIR");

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
    CheckKnownDirectory();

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
