// host_main.cpp: the host edition's command line; sets up the stand-in DOS and
// starts the program.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/dos_names.h"
#include "platform/host/host_refusal.h"
#include "platform/host/host_setup.h"
#include "platform/platform.h"

#ifndef QORVAL_VERSION
#define QORVAL_VERSION "1.2"
#endif

static const char Usage[] =
    "usage: %s [--drive L=DIR|IMAGE]... [--cd DOSPATH] [--path LIST] [--dos-version X.Y]\n"
    "       [--program NAME] [--console raw|utf8] [--uninstall] [-h|--help] [--version]\n"
    "\n"
    "Runs the installer against DOS drives mapped to host directories.\n"
    "  --uninstall         take back what an installation added (QORVAL /U on DOS)\n"
    "  --drive L=DIR       map DOS drive L: to the host directory DIR (repeatable;\n"
    "                      default: C: is the current directory)\n"
    "  --drive L=IMAGE[@N] map DOS drive L: to the FAT volume of a raw disk image\n"
    "                      (MBR hard disk: its first FAT partition or partition N;\n"
    "                      floppy; fixed VHD), worked on through mtools\n"
    "  --cd DOSPATH        DOS current directory, e.g. C:\\FONTS or FONTS (on the\n"
    "                      first drive; default: the root of the first drive)\n"
    "  --path LIST         DOS PATH, e.g. \"C:\\DOS;C:\\WINDOWS\" (default: the PATH\n"
    "                      that C:\\AUTOEXEC.BAT sets, else unset)\n"
    "  --dos-version X.Y   DOS version to report (default 6.22)\n"
    "  --program NAME      file name the program runs under (default QORVAL.EXE)\n"
    "  --console raw|utf8  console bytes as CP862 with CR LF, or as UTF-8 with LF\n"
    "                      (default: utf8 when the locale is UTF-8, else raw)\n"
    "Keys come from standard input. See qorval(1).\n";

// The name this program was started under, for its messages.
static const char* Self = "qorval";

// The bytes of a DOS file, read through the stand-in DOS: 0; 2 or 3 when there is
// no such file; else the DOS error of the open or the read that failed (the bytes
// read until then are no text to use).
static uint16_t ReadDosFile(const char* name, std::string* bytes) {
    uint16_t handle, done;
    if (uint16_t error = DosOpenForReading(name, &handle)) return error;
    char block[4096];
    uint16_t error;
    // A read that gives less than it was asked for has met the file's end.
    while ((error = DosRead(handle, block, sizeof block, &done)) == 0 && done > 0) {
        bytes->append(block, done);
        if (done < sizeof block) break;
    }
    DosClose(handle);
    return error;
}

// The PATH that AUTOEXEC.BAT in the root of C: sets: its last PATH or SET PATH
// line, %PATH% standing for the value set so far. False when there is no such
// file or line. A file that is there but cannot be read ends the run with the
// runtime error of its read, as the program's own reads do, before anything:
// a PATH guessed from part of it could send the installation elsewhere.
static bool PathFromAutoexec(std::string* value) {
    std::string text;
    uint16_t error = ReadDosFile("C:\\AUTOEXEC.BAT", &text);
    if (error == DosErrorFileNotFound || error == DosErrorPathNotFound) return false;
    if (error) {
        char line[64];
        int n = std::snprintf(line, sizeof line, "Runtime error %03u at PathFromAutoexec.\r\n", error);
        DosWriteConsole(line, (uint16_t)n);
        std::fprintf(stderr, "%s: C:\\AUTOEXEC.BAT cannot be read, so the DOS PATH it sets is not "
                             "known; give it with --path\n", Self);
        DosExit((uint8_t)error);
    }
    bool found = false;
    std::string path;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = line.find_first_not_of(" \t@");
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at);
        std::string upper = UpperAscii(rest);
        std::string next;
        bool command = false;  // the PATH command stores its value in capitals, SET as written
        if (upper.compare(0, 9, "SET PATH=") == 0) {
            next = rest.substr(9);
        } else if (upper.compare(0, 4, "PATH") == 0 && rest.size() > 4 &&
                   (rest[4] == ' ' || rest[4] == '=' || rest[4] == '\t')) {
            next = rest.substr(5);
            size_t first = next.find_first_not_of(" \t=");
            next = first == std::string::npos ? "" : next.substr(first);
            command = true;
        } else {
            continue;
        }
        std::string expanded;
        for (size_t i = 0; i < next.size(); i++) {
            if (UpperAscii(next.substr(i, 6)) == "%PATH%") {
                expanded += path;
                i += 5;
            } else {
                expanded += next[i];
            }
        }
        path = command ? UpperAscii(expanded) : expanded;
        found = true;
    }
    if (found) *value = path;
    return found;
}

// A usage error: one line, the pointer to --help, its exit code.
[[noreturn]] static void UsageError(const std::string& message) { RefuseRun({ExitUsage, message}); }

static bool ParseVersion(const char* text, uint8_t* major, uint8_t* minor) {
    char* end;
    long a = std::strtol(text, &end, 10);
    if (end == text || *end != '.' || a < 0 || a > 255) return false;
    const char* m = end + 1;
    long b = std::strtol(m, &end, 10);
    if (end == m || *end != 0 || b < 0 || b > 99) return false;
    *major = (uint8_t)a;
    *minor = (uint8_t)b;
    return true;
}

// True when the locale the user set (LC_ALL, LC_CTYPE, LANG) writes UTF-8.
static bool LocaleIsUtf8() {
    if (!std::setlocale(LC_ALL, "")) return false;
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_ALL, "C");
    return utf8;
}

// Maps one --drive L=DIR or L=IMAGE, saying which half is wrong when it cannot.
static void MapDriveOption(const std::string& value) {
    if (value.size() < 3 || value[1] != '=')
        UsageError("--drive wants L=DIR (a drive letter, '=', a folder), not '" + value + "'");
    char letter = UpperAscii(value[0]);
    if (letter < 'A' || letter > 'Z')
        UsageError("--drive " + value + ": '" + value[0] + "' is not a drive letter (A to Z)");
    std::string folder = value.substr(2);
    HostRefusal refusal;
    if (HostNamesImage(folder)) {
        // A disk image: what it is not, or how to make it raw.
        if (HostMapImageDrive(letter, folder, &refusal)) return;
    } else if (HostMapDrive(letter, folder, &refusal)) {
        return;
    }
    refusal.Text = "--drive " + value + ": " + refusal.Text;
    RefuseRun(refusal);
}

int main(int argc, char** argv) {
    const char* slash = std::strrchr(argv[0], '/');
    Self = slash ? slash + 1 : argv[0];
    SetRefusingName(Self);
    HostKeepListings(true);
    bool mapped = false, pathGiven = false;
    std::string cd, path;
    int console = -1;  // -1: by the locale, 0: raw, 1: utf8
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        std::string value;
        size_t eq = arg.find('=');
        bool hasInline = arg.compare(0, 2, "--") == 0 && eq != std::string::npos;
        std::string option = hasInline ? arg.substr(0, eq) : arg;
        auto next = [&]() -> std::string {
            if (hasInline) return arg.substr(eq + 1);
            if (i + 1 >= argc) UsageError(option + " wants a value");
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            std::printf(Usage, Self);
            return 0;
        } else if (option == "--version") {
            std::printf("qorval %s (host edition)\n", QORVAL_VERSION);
            return 0;
        } else if (option == "--uninstall") {
            HostSetCommandTail("/U");
        } else if (option == "--drive") {
            MapDriveOption(next());
            mapped = true;
        } else if (option == "--cd") {
            cd = next();
        } else if (option == "--path") {
            path = next();
            pathGiven = true;
        } else if (option == "--dos-version") {
            value = next();
            uint8_t major, minor;
            if (!ParseVersion(value.c_str(), &major, &minor))
                UsageError("--dos-version wants X.Y, e.g. 6.22, not '" + value + "'");
            HostSetDosVersion(major, minor);
        } else if (option == "--program") {
            value = next();
            if (value.empty() || value.find('\\') != std::string::npos)
                UsageError("--program wants a file name, not '" + value + "'");
            HostSetProgramName(value);
        } else if (option == "--console") {
            value = next();
            if (value == "raw")
                console = 0;
            else if (value == "utf8")
                console = 1;
            else
                UsageError("--console wants raw or utf8, not '" + value + "'");
        } else {
            UsageError("unknown option '" + arg + "'");
        }
    }
    HostRefusal refusal;
    if (!mapped && !HostMapDrive('C', ".", &refusal))
        RefuseRun({refusal.Code, "cannot use the current folder as C: (" + refusal.Text + ")"});
    if (!HostDrivesUsable(&refusal)) RefuseRun(refusal);
    if (cd.empty()) cd = std::string(1, HostFirstDrive()) + ":\\";
    if (!HostSetCurrentDirectory(cd)) RefuseRun({ExitNoInput, "--cd " + cd + ": no such DOS directory"});
    if (pathGiven) {
        HostSetPathVariable(path, true, "from --path");
    } else {
        std::string fromAutoexec;
        if (PathFromAutoexec(&fromAutoexec))
            HostSetPathVariable(fromAutoexec, true, "from C:\\AUTOEXEC.BAT");
    }
    HostSetConsoleUtf8(console == -1 ? LocaleIsUtf8() : console == 1);
    HostCatchBreak();
    ProgramMain();
    DosExit(0);
}
