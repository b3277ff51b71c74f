// host_setup.h: how the host edition's entry and the tests configure the stand-in DOS.
#ifndef QORVAL_HOST_SETUP_H
#define QORVAL_HOST_SETUP_H

#include <stdint.h>

#include <string>

#include "platform/host/host_refusal.h"

// Maps a drive letter to a host directory. False when the directory does not exist
// (with the refusal in `refusal`, when one is given).
bool HostMapDrive(char letter, const std::string& directory, HostRefusal* refusal = nullptr);
// True when `path` (or, with a trailing @N, the file before it) names a file, not
// a directory: a disk image for a drive.
bool HostNamesImage(const std::string& path);
// Maps a drive letter to the FAT volume of a disk image: FILE, or FILE@N for its
// partition N. False, with the refusal, when it has none or it cannot be used.
bool HostMapImageDrive(char letter, const std::string& image, HostRefusal* refusal);
// Before the program runs: true when the drives mapped can be used together (no
// volume under two letters; for image drives, a temporary folder that can be
// written); else false, with the refusal.
bool HostDrivesUsable(HostRefusal* refusal);
// Forgets every drive and resets the current directory, PATH and keys (for tests).
void HostResetDrives();
// The letter of the first drive mapped, 0 when none is.
char HostFirstDrive();
// Sets the current drive and directory from a DOS path such as C:\FONTS, as CD
// would: without a drive it is on the first mapped drive, without a leading
// backslash it starts at that drive's current directory; a trailing backslash
// is allowed. False when it does not name an existing directory.
bool HostSetCurrentDirectory(const std::string& dosPath);
// The PATH value DOS reports; unset when `isSet` is false.
// `origin` says, for the hint of a file off the PATH, where the value came from
// (e.g. "from --path").
void HostSetPathVariable(const std::string& value, bool isSet, const std::string& origin = "");
void HostSetDosVersion(uint8_t major, uint8_t minor);
// The DOS command tail (empty: none), e.g. "/U" for the uninstall.
void HostSetCommandTail(const std::string& tail);
// The file name the program runs under (its full path is the current directory
// plus this name).
void HostSetProgramName(const std::string& name);
// Console bytes are written as CP862 bytes, or converted to UTF-8.
void HostSetConsoleUtf8(bool utf8);
// The stand-in DOS reads each directory once and keeps its listing until the
// program changes that directory (the host edition's entry turns this on). Off,
// every call reads the directory afresh: for tests that change the drive
// folders between platform calls.
void HostKeepListings(bool keep);
// Makes SIGINT play Ctrl-Break (see DosHoldBreak): held, it is remembered;
// otherwise it ends the program with exit code 0.
void HostCatchBreak();
// Tests and the fuzzer: every small record given out so far is free again, as in a
// new run of the program.
void HostResetMemory();
// Tests: collect console output in `sink` instead of writing it (null: stop).
void HostCaptureConsole(std::string* sink);
// Tests: collect standard error's words (DosWriteError) in `sink` (null: stop).
void HostCaptureErrors(std::string* sink);
// Tests: keys come from this text instead of standard input.
void HostSetKeys(const std::string& keys);

#endif
