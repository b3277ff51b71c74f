// platform.h: every DOS and console service the installer calls, and nothing else.
//
// One header, two implementations chosen at link time: platform/dos (INT 21h, real
// mode) and platform/host (a POSIX stand-in that maps DOS drives to directories).
// Names are NUL-terminated DOS names of at most DosNameCapacity - 1 bytes. Calls that
// can fail return the DOS error code, 0 meaning success; results come back through
// pointers. Each call does the one thing its line says and reports its own failure:
// a port keeps no bytes of the program's between calls (the blocks the core reads
// into and writes from are the core's, and the core says what is in them), and what
// a port keeps otherwise is said below, with when it ends ("Kept by the ports").
// The contract is described in platform/README.md.
#ifndef QORVAL_PLATFORM_H
#define QORVAL_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

// Room for a DOS path with its terminating zero (DOS paths are at most 128 bytes).
const uint16_t DosNameCapacity = 128;

// The error numbers the program uses: DOS's own codes, and the two of the file layer
// for a read or write that failed otherwise (a short write on a full disk, a disk
// error).
const uint16_t DosErrorFileNotFound = 2;
const uint16_t DosErrorPathNotFound = 3;
const uint16_t DosErrorTooManyOpenFiles = 4;
const uint16_t DosErrorAccessDenied = 5;
const uint16_t DosErrorInvalidHandle = 6;
const uint16_t DosErrorCurrentDirectory = 16;  // a removal of the current directory
const uint16_t DosErrorNotSameDevice = 17;
const uint16_t DosErrorNoMoreFiles = 18;
const uint16_t DosErrorSharingViolation = 32;
const uint16_t DosErrorFileExists = 80;
const uint16_t DosErrorDiskRead = 100;
const uint16_t DosErrorDiskWrite = 101;

// Directory entry attribute bits.
const uint8_t DosAttrReadOnly = 0x01;
const uint8_t DosAttrHidden = 0x02;
const uint8_t DosAttrSystem = 0x04;
const uint8_t DosAttrVolume = 0x08;
const uint8_t DosAttrDirectory = 0x10;
const uint8_t DosAttrArchive = 0x20;
// No attributes: the entry was not looked at (DosDelete).
const uint8_t DosAttrNotLooked = 0xFF;

// One entry of a directory search, as DOS reports it.
struct DosFoundEntry {
    uint8_t Attr;       // attribute bits
    uint32_t Time;      // packed date (high word) and time (low word)
    uint32_t Size;      // size in bytes
    char Name[13];      // 8.3 name as the directory holds it, NUL-terminated
};

// The file blocks: DosBlockCount blocks of memory outside the program's data, which
// the core reads files into and writes files from in few, large calls. On DOS they
// are taken from DOS at their first use (less when memory is short, a small pair in
// the program's data when DOS has none) and freed by DOS at the exit; on the host
// they are plain arrays. Their bytes are what the core put there: no call but the
// core's own reads and puts changes them.
const uint8_t DosBlockCount = 2;
const uint16_t DosBlockRoom = 61440;

// Kept by the ports between calls, and nothing else:
// - the open files behind the handles, until they are closed or the program ends;
// - the directory search in progress, from DosFindFirst to the next DosFindFirst;
// - the console output held (DosWriteConsole), until a key read or the end;
// - a Ctrl-Break held (DosHoldBreak), until DosTakeBreak tells it;
// - the allocations of DosAllocate and the file blocks, until the end;
// - on DOS only, whether standard input is a file (asked at the first key read),
//   and the current drive (as DosCurrentDirectory found it), both for the run;
// - on DOS only, where DOSBox's FAT driver would otherwise act unlike MS-DOS:
//   the free space it last learned of the drive written (INT 21h 36h), lowered by
//   every write and entry of the program's since, until a critical error, and the
//   drive of the file written last (from its name when DosCreateNew made it under a
//   name that gives it, else the current drive once known), until its close, so
//   that a full disk is a short write; and the two directories it found last (and
//   the directories on their way), whose names then need no look at their
//   directory part, until the program removes a directory (DOSBox renames none).
//   Nothing but the program changes the disk while it runs.
// - on DOS only, the answers of its INT 23h and INT 24h handlers (the Ctrl-Break
//   held, the critical error's Fail), each until the call it interrupted returns.

// The calls have C names (DosRead, not a C++ mangled name), so tools that stand
// between the core and a platform (the tests' fault layers) name them plainly.
extern "C" {

// Defined by the program: the platform calls it once, after its own start-up.
void ProgramMain();

// The DOS version word: major number in the low byte, minor in the high byte.
uint16_t DosVersion();

// The program's own full path (argument 0). Returns its length.
uint16_t DosOwnPath(char* out, uint16_t capacity);

// The value of the environment variable PATH; length 0 when it is not set.
uint16_t DosPathVariable(char* out, uint16_t capacity);

// The current drive and directory as a full path, e.g. C:\FONTS or C:\.
void DosCurrentDirectory(char out[DosNameCapacity]);

// The full path of a name: drive, directory from the root, "." and ".." resolved,
// letters in upper case. The file need not exist.
uint16_t DosExpandPath(const char* name, char out[DosNameCapacity]);

// Directory search. Hidden, system and directory entries match only when their
// bit is in the mask; the volume label never does. 18 means no (more) entries.
uint16_t DosFindFirst(const char* pattern, uint8_t mask, DosFoundEntry* entry);
uint16_t DosFindNext(DosFoundEntry* entry);

uint16_t DosGetAttributes(const char* name, uint8_t* attr);
// Sets the read-only, hidden, system and archive bits of an existing file; a
// directory's or the volume's bit asked for, or a directory named, is access
// denied (5).
uint16_t DosSetAttributes(const char* name, uint8_t attr);
// Makes a directory; any entry of that name is access denied (5). `absent`: a look
// of the caller's found no entry of the name since the program last changed it
// (nothing else changes the disk); the DOS port, which must look for the refusal
// itself, then makes none.
uint16_t DosMakeDirectory(const char* name, bool absent = false);
// Removes an empty directory: one that holds an entry, the current directory of
// its drive, or a file named is access denied (5); a missing one path not found (3).
uint16_t DosRemoveDirectory(const char* name);

// Files. Open for reading; open an existing file for writing without emptying it;
// make a new file, for reading and writing, under a name no entry has (INT 21h
// function 5Bh): a file of that name is 80, and the caller has looked first, so
// that the name is no directory's either (a look gave 2, or the name lies in a
// directory the program made, in which it made no entry of that name).
uint16_t DosOpenForReading(const char* name, uint16_t* handle);
uint16_t DosOpenForWriting(const char* name, uint16_t* handle);
uint16_t DosCreateNew(const char* name, uint16_t* handle);
// A read or write of `count` bytes at the file's position, from or into the
// program's data. A read gives less only at the file's end; a write on a full disk
// writes what fits and says so in `done` without an error (callers compare).
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
uint16_t DosClose(uint16_t handle);
// Deletes a file: a read-only file or a directory is access denied (5). `attr`:
// the entry's attributes as the caller knows them from a look of its own (a rename
// keeps them, and nothing but the program changes the disk), or DosAttrNotLooked;
// the DOS port, which must look for the refusal itself, takes them from there.
uint16_t DosDelete(const char* name, uint8_t attr = DosAttrNotLooked);
uint16_t DosRename(const char* from, const char* to);
// Gives the file `to` what the system keeps of the file `from` beyond its
// attributes: its owner, group and mode on a host folder; nothing on DOS, which
// keeps none (0). 5 when the system refuses the change.
uint16_t DosKeepOwnership(const char* from, const char* to);
// Makes the system write out what it holds of an open file (INT 21h function
// 68h), so that what is read back afterwards is what the disk holds.
uint16_t DosCommit(uint16_t handle);
// True when closing a file does what DosCommit does, so that a commit directly
// before the close repeats it: on DOS, function 3Eh writes out what DOS holds of
// a written file and updates its directory entry, as 68h does. The host's close
// leaves that to the commit.
bool DosCloseCommits();
// True when an open handle is a character device (CON, NUL, AUX, PRN, ...), not a file.
bool DosIsDevice(uint16_t handle);

// The file blocks (above): the size of each, at least 128 bytes; a read into
// block `block` from its start and a write from its start, each as DosRead and
// DosWrite on an ordinary buffer; the copy of `count` of a block's bytes from
// offset `from` into the program's data, and of the program's bytes into a block at
// offset `to`; whether the first `count` bytes of the two blocks are the same; and
// where the first byte `value` is among `count` of a block's bytes from offset
// `from` (from + count when none is).
uint16_t DosBlockSize();
uint16_t DosReadIntoBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done);
uint16_t DosWriteFromBlock(uint16_t handle, uint8_t block, uint16_t count, uint16_t* done);
void DosGetFromBlock(uint8_t block, uint16_t from, void* to, uint16_t count);
void DosPutIntoBlock(uint8_t block, uint16_t to, const void* from, uint16_t count);
bool DosBlocksMatch(uint16_t count);
uint16_t DosFindInBlock(uint8_t block, uint16_t from, uint16_t count, uint8_t value);

// Console: bytes to standard output (handle 1), a key without echo. A key without a
// character reads as 0, then its code. Exhausted redirected input reads as 3.
void DosWriteConsole(const void* bytes, uint16_t count);
uint8_t DosReadKey();

// A hint for the person at the keyboard, on standard error (so that it reaches the
// screen when standard output is redirected, and standard output keeps its bytes):
// the file `name` is not in the current directory nor along the PATH, and how to
// put its directory on the PATH, in the words of this platform (DOS: SET PATH; the
// host edition: its --path option). `directory` is one that holds such a file, or
// empty.
void DosHintFileOffPath(const char* name, const char* directory);

// Words for the person at the keyboard that are no part of the console text, on
// standard error (DOS: handle 2), so that they reach the screen when standard
// output is redirected and standard output keeps its bytes. The console output
// held so far is written out first where both reach the screen, so the two show
// in the order they were written.
// The bytes are CP862 with CR LF, as the console's; the host converts them as it
// converts the console.
void DosWriteError(const void* bytes, uint16_t count);

// True when both the keys (standard input) and the output (standard output) are
// the console: a person reads the screen as it is written.
bool DosConsoleIsInteractive();

// The command tail: what follows the program's name on its command line, as typed.
uint16_t DosCommandTail(char* out, uint16_t capacity);

// Ctrl-Break. While it is held, a Ctrl-Break is remembered instead of ending the
// program, and DosTakeBreak tells once that one came. When it is not held, a
// Ctrl-Break ends the program with exit code 0, as a Ctrl-C at a prompt does.
void DosHoldBreak(bool hold);
bool DosTakeBreak();

// Ends the program with an exit code.
[[noreturn]] void DosExit(uint8_t code);

// A block of memory that lives until the program ends; null when none is left.
void* DosAllocate(uint16_t size);

}  // extern "C"

#endif
