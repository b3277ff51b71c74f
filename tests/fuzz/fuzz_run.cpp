// fuzz_run.cpp: a libFuzzer target over the whole run of the host edition on a small
// disk built from each input.
//
// An input is up to four parts, each ended by a line holding only the byte 1Eh
// (record separator), the last part by the end of the input:
//   C:\WINDOWS\WIN.INI, C:\NETSCAPE\NETSCAPE.INI, C:\AUTOEXEC.BAT (the PATH comes
//   from it), and the names of the files in C:\FONTS, one a line.
// A part that is not there is a file that is not there. The program runs in C:\FONTS
// with the keys "Y", as the host edition started with --drive C=DIR --cd C:\FONTS,
// then once more on the disk it left, then twice with --uninstall. Besides the sanitizers'
// checks, a finding is:
//   - an exit code other than 0 and 1 without "Runtime error NNN at PLACE." as the
//     last line or at the end of it after a step's " .. ", with NNN the exit code; or exit code 1 (a stop before the work)
//     with the disk changed;
//   - a line of the old WIN.INI outside its [fonts] section missing from the new
//     one, or out of order;
//   - after a first run that ends with exit code 0, a second run that changes the disk;
//   - after both, an uninstall that loses a line of the old WIN.INI outside [fonts],
//     and then a second uninstall that changes the disk.
//
// Every run starts as a new run of the program does: the core sets its own values
// as it starts, and the host platform's drives, keys and small records are reset
// here. DosExit returns to the run through a longjmp.
#include <dirent.h>
#include <setjmp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/host/host_setup.h"
#include "platform/platform.h"

static jmp_buf RunEnd;
static std::string Root;  // the host directory of drive C:

void DosExit(uint8_t code) { longjmp(RunEnd, code + 1); }

typedef std::map<std::string, std::string> Tree;  // host path below Root -> bytes ("/" for a directory)

static void ReadTree(const std::string& dir, const std::string& prefix, Tree& tree) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name, key = prefix + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            tree[key] = "/";
            ReadTree(path, key + "/", tree);
        } else {
            FILE* f = std::fopen(path.c_str(), "rb");
            std::string bytes;
            char block[4096];
            size_t n;
            while (f && (n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
            if (f) std::fclose(f);
            tree[key] = bytes;
        }
    }
    closedir(d);
}

static void RemoveTree(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            RemoveTree(path);
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }
    closedir(d);
}

static void WriteHostFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

struct RunResult {
    int ExitCode;
    std::string Console;
};

// The host edition's own entry (host_main.cpp, built here with main renamed), so the
// options and the PATH from AUTOEXEC.BAT are set up as for a user.
int HostMain(int argc, char** argv);

// One run of the program on the disk as it lies.
static RunResult RunProgram(bool uninstall = false) {
    static std::string console;  // static: a longjmp skips the destructors of locals
    static std::string drive;
    static std::string errors;  // the words on standard error, kept out of the fuzzer's log
    console.clear();
    errors.clear();
    drive = "C=" + Root;
    char* argv[] = {(char*)"qorval", (char*)"--drive", (char*)drive.c_str(), (char*)"--cd",
                    (char*)"C:\\FONTS", (char*)"--dos-version", (char*)"6.22", (char*)"--program",
                    (char*)"QORVAL.EXE", (char*)"--console", (char*)"raw",
                    (char*)(uninstall ? "--uninstall" : nullptr), nullptr};
    int argc = uninstall ? 12 : 11;
    HostResetDrives();
    HostResetMemory();
    HostSetKeys("Y");
    HostCaptureConsole(&console);
    HostCaptureErrors(&errors);
    int code = setjmp(RunEnd);
    if (code == 0) HostMain(argc, argv);
    HostCaptureConsole(nullptr);
    HostCaptureErrors(nullptr);
    // The handles a run that ended early left open.
    for (uint16_t handle = 5; handle < 5 + 64; handle++) DosClose(handle);
    return RunResult{code - 1, console};
}

[[noreturn]] static void Finding(const char* what, const std::string& detail,
                                 const RunResult& run) {
    std::fprintf(stderr, "\nFINDING: %s\n%s\nexit code %d; console:\n%s\n", what,
                 detail.c_str(), run.ExitCode, run.Console.c_str());
    std::abort();
}

// The lines of a text as the installer reads them: each ends at a carriage return,
// a line feed, or the two together; a Ctrl-Z ends the text.
static std::vector<std::string> TextLines(std::string text) {
    size_t ctrlZ = text.find('\x1A');
    if (ctrlZ != std::string::npos) text.resize(ctrlZ);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n') at++;
    }
    return lines;
}

// The bytes of a text from its first Ctrl-Z on (empty without one).
static std::string AfterText(const std::string& text) {
    size_t ctrlZ = text.find('\x1A');
    return ctrlZ == std::string::npos ? std::string() : text.substr(ctrlZ);
}

static std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// The lines of WIN.INI that lie outside every [fonts] section for certain: a line
// that holds "[fonts]" in any case may open one, which lasts until a line that
// starts with "[" after its spaces and tabs and holds no "[fonts]".
static std::vector<std::string> LinesOutsideFonts(const std::string& text) {
    std::vector<std::string> outside;
    bool inside = false;
    for (const std::string& line : TextLines(text)) {
        bool opens = Upper(line).find("[FONTS]") != std::string::npos;
        size_t first = line.find_first_not_of(" \t");
        if (opens) inside = true;
        else if (first != std::string::npos && line[first] == '[') inside = false;
        if (!inside) outside.push_back(line);
    }
    return outside;
}

static void CheckWinIniLines(const std::string& before, const std::string& after,
                             const RunResult& run) {
    std::vector<std::string> newLines = TextLines(after);
    size_t at = 0;
    for (const std::string& line : LinesOutsideFonts(before)) {
        while (at < newLines.size() && newLines[at] != line) at++;
        if (at == newLines.size())
            Finding("a line of the old WIN.INI outside [fonts] is missing or out of order",
                    "line: \"" + line + "\"", run);
        at++;
    }
    if (AfterText(after) != AfterText(before))
        Finding("the bytes after the old WIN.INI's Ctrl-Z are not at the end of the new one",
                "expected: \"" + AfterText(before) + "\"", run);
}

static std::string TreeText(const Tree& tree) {
    std::string text;
    for (const auto& entry : tree)
        text += entry.first + (entry.second == "/" ? " (directory)" : " (" +
                std::to_string(entry.second.size()) + " bytes)") + "\n";
    return text;
}

// The last line of the console without its line end (all of it when it does not end
// in one, which fails every check below).
static std::string LastLine(const std::string& console) {
    size_t size = console.size();
    if (size < 2 || console.compare(size - 2, 2, "\r\n") != 0) return console;
    size_t end = size - 2;
    size_t before = end == 0 ? std::string::npos : console.rfind("\r\n", end - 1);
    size_t start = before == std::string::npos ? 0 : before + 2;
    return console.substr(start, end - start);
}

static void CheckExit(const RunResult& run, const Tree& before, const Tree& after) {
    if (run.ExitCode == 0) return;
    if (run.ExitCode == 1) {
        if (before != after)
            Finding("exit code 1 (a stop before the work), and the disk changed", TreeText(after),
                    run);
        return;
    }
    char start[32];
    std::snprintf(start, sizeof start, "Runtime error %03d at ", run.ExitCode);
    // The line stands alone, or ends a step's line after its " .. " (a failure
    // in the middle of "Checking ... .. ").
    std::string last = LastLine(run.Console);
    size_t at = last.find(start);
    bool placed = at == 0 || (at != std::string::npos && at >= 4 && last.compare(at - 4, 4, " .. ") == 0);
    if (!placed || last.size() <= at + std::strlen(start) + 1 || last.back() != '.')
        Finding("an exit code without its runtime error line", last, run);
}

// The input's parts: up to four, each ended by "\n\x1E\n".
static std::vector<std::string> SplitInput(const uint8_t* data, size_t size) {
    static const char Separator[] = "\n\x1E\n";
    std::string input((const char*)data, size);
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() < 4) {
        size_t end = input.find(Separator, at);
        if (end == std::string::npos) {
            if (at < input.size() || parts.empty()) parts.push_back(input.substr(at));
            break;
        }
        parts.push_back(input.substr(at, end - at));
        at = end + sizeof Separator - 1;
    }
    return parts;
}

static void BuildDisk(const std::vector<std::string>& parts) {
    RemoveTree(Root);
    mkdir((Root + "/WINDOWS").c_str(), 0777);
    mkdir((Root + "/NETSCAPE").c_str(), 0777);
    mkdir((Root + "/FONTS").c_str(), 0777);
    const char* const files[] = {"/WINDOWS/WIN.INI", "/NETSCAPE/NETSCAPE.INI", "/AUTOEXEC.BAT"};
    for (size_t i = 0; i < 3 && i < parts.size(); i++) WriteHostFile(Root + files[i], parts[i]);
    if (parts.size() < 4) return;
    size_t at = 0, count = 0;
    const std::string& names = parts[3];
    while (at <= names.size() && count < 16) {
        size_t end = names.find('\n', at);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(at, end - at);
        at = end + 1;
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (name.empty() || name.size() > 12 || name == "." || name == ".." ||
            name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
            continue;
        WriteHostFile(Root + "/FONTS/" + name, name + " font\r\n");
        count++;
    }
}

// One known way in which a second run goes on with the first one's job, left out of
// the comparison so that the fuzzer looks further: the [INTL] rewrite keeps a line
// holding "UnicodeConversionCharsetList" (in any case, as the program finds it) as
// it stands; when that line is a font0= entry, the survey reads it first next
// time, finds no Hebrew faces, and the run sets the pair again: NETSCAPE.INI, a
// new NETSCAPE.Snn and the record of the installation may change.
static bool CharsetListInFont0Line(const std::string& text) {
    for (const std::string& line : TextLines(text)) {
        std::string upper = Upper(line);
        if (upper.find("UNICODECONVERSIONCHARSETLIST") != std::string::npos &&
            upper.find("FONT0=") != std::string::npos)
            return true;
    }
    return false;
}

// Leaves `file` and the backups of it that the second run added out of `tree`.
static void SetAside(Tree& tree, const Tree& first, const std::string& file,
                     const std::string& backupStart) {
    tree.erase(file);
    for (auto entry = tree.begin(); entry != tree.end();) {
        bool added = entry->first.compare(0, backupStart.size(), backupStart) == 0 &&
                     !first.count(entry->first);
        entry = added ? tree.erase(entry) : std::next(entry);
    }
}

static void SetKnownChangesAside(Tree& afterFirst, Tree& afterSecond) {
    const Tree firstTree = afterFirst;
    auto netscapeIni = firstTree.find("NETSCAPE/NETSCAPE.INI");
    if (netscapeIni == firstTree.end() || !CharsetListInFont0Line(netscapeIni->second)) return;
    for (Tree* tree : {&afterFirst, &afterSecond}) {
        SetAside(*tree, firstTree, "NETSCAPE/NETSCAPE.INI", "FONTS/NETSCAPE.");
        tree->erase("WINDOWS/WEBFONTS/QORVAL.LST");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    Root = std::string(base) + "/qorval-fuzz-" + std::to_string(getpid());
    mkdir(Root.c_str(), 0777);
    std::atexit([] {
        RemoveTree(Root);
        rmdir(Root.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = SplitInput(data, size);
    BuildDisk(parts);
    Tree before, afterFirst, afterSecond;
    ReadTree(Root, "", before);
    RunResult first = RunProgram();
    ReadTree(Root, "", afterFirst);
    CheckExit(first, before, afterFirst);
    auto winIni = afterFirst.find("WINDOWS/WIN.INI");
    if (!parts.empty() && winIni != afterFirst.end()) CheckWinIniLines(parts[0], winIni->second, first);
    if (first.ExitCode != 0) return 0;
    RunResult second = RunProgram();
    ReadTree(Root, "", afterSecond);
    SetKnownChangesAside(afterFirst, afterSecond);
    if (afterSecond != afterFirst)
        Finding("a second run changed the disk",
                "after the first run:\n" + TreeText(afterFirst) + "after the second:\n" +
                    TreeText(afterSecond) + "second run's console:\n" + second.Console,
                first);
    // The uninstall of what the runs installed, then a second one, which finds
    // nothing left to take back.
    Tree beforeUninstall, afterUninstall, afterAgain;
    ReadTree(Root, "", beforeUninstall);
    RunResult uninstall = RunProgram(true);
    ReadTree(Root, "", afterUninstall);
    CheckExit(uninstall, beforeUninstall, afterUninstall);
    winIni = afterUninstall.find("WINDOWS/WIN.INI");
    if (winIni != afterUninstall.end()) CheckWinIniLines(parts[0], winIni->second, uninstall);
    if (uninstall.ExitCode != 0) return 0;
    RunResult again = RunProgram(true);
    ReadTree(Root, "", afterAgain);
    CheckExit(again, afterUninstall, afterAgain);
    if (afterAgain != afterUninstall)
        Finding("a second uninstall changed the disk",
                "after the first uninstall:\n" + TreeText(afterUninstall) + "after the second:\n" +
                    TreeText(afterAgain) + "second uninstall's console:\n" + again.Console,
                uninstall);
    return 0;
}
