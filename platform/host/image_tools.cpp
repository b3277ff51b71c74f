// image_tools.cpp: one mtools command at a time, its output read through pipes.
#include "platform/host/image_tools.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

// The descriptor the image has in an mtools command, and so its name there.
const int ImageDescriptorThere = 3;
const char MtoolsImageName[] = "/proc/self/fd/3";

std::string MtoolsPath(const std::vector<std::string>& parts) {
    std::string path = "::/";
    for (size_t i = 0; i < parts.size(); i++) {
        if (i) path += '/';
        path += parts[i];
    }
    return path;
}

// mtools takes and prints a DOS name's bytes in code page 862 (the Hebrew DOS code
// page, which holds a letter for every byte from 128 up) as UTF-8. `text` in one
// encoding converted to the other; a sequence that does not convert (none from
// mtools, which prints what it read) comes out as "?".
static std::string Converted(const std::string& text, const char* to, const char* from) {
    iconv_t conversion = iconv_open(to, from);
    if (conversion == (iconv_t)-1) return text;
    std::string out;
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    char block[4096];
    while (left > 0) {
        char* at = block;
        size_t room = sizeof block;
        if (iconv(conversion, &in, &left, &at, &room) == (size_t)-1 && errno != E2BIG) {
            out.append(block, (size_t)(at - block));
            out += '?';
            in++;  // past the byte that does not convert
            left--;
            continue;
        }
        out.append(block, (size_t)(at - block));
    }
    iconv_close(conversion);
    return out;
}

// mtools' settings: every one that changes what it reads, writes or prints, given
// in the environment, which mtools reads after its configuration files (whatever
// /etc/mtools.conf says is overruled; ~/.mtoolsrc and ~/.mcwd are not read at all).
static const char* const MtoolsSettings[] = {
    "MTOOLSRC=/dev/null",           // no configuration file named by the user
    "HOME=/dev/null",               // no ~/.mtoolsrc, no ~/.mcwd
    "MTOOLS_SKIP_CHECK=1",          // no refusal of an unusual boot sector or FAT
    "MTOOLS_NO_VFAT=1",             // 8.3 names only, as DOS makes them
    "MTOOLS_LOWER_CASE=0",          // names as stored
    "MTOOLS_DOTTED_DIR=0",          // mdir's own columns, which the listing reads
    "MTOOLS_NAME_NUMERIC_TAIL=1",
    "MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1",
    "MTOOLS_DATE_STRING=yyyy-mm-dd",
    "DEFAULT_CODEPAGE=862",         // DOS names' bytes from 128 up
    "LC_ALL=C.UTF-8",               // ... printed and taken as UTF-8, digits plain
};

// True for an inherited variable that mtools would read: its settings, the locale,
// the files it reads its settings from.
static bool MtoolsReads(const char* variable) {
    static const char* const Prefixes[] = {"MTOOLS", "LC_", "LANG=", "LANGUAGE=", "HOME=",
                                           "MCWD=", "DEFAULT_CODEPAGE="};
    for (const char* prefix : Prefixes)
        if (std::strncmp(variable, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

static std::vector<std::string> MtoolsEnvironment() {
    std::vector<std::string> env(std::begin(MtoolsSettings), std::end(MtoolsSettings));
    for (char** e = environ; *e; e++)
        if (!MtoolsReads(*e)) env.push_back(*e);
    return env;
}

// Reads both pipes until the command closes them.
static void Drain(int out, int err, MtoolsOutcome* outcome) {
    struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* sinks[2] = {&outcome->Output, &outcome->Errors};
    int open = 2;
    char buffer[8192];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fds[i].fd = -1;
                open--;
            } else {
                sinks[i]->append(buffer, (size_t)n);
            }
        }
    }
}

// mtools' words on a block device whose geometry the system does not give (a loop
// device): it takes the geometry from the boot sector, so they are no failure.
// They end without a line feed; what follows them is kept.
static void DropGeometryWarnings(std::string* errors) {
    static const char Warning[] = "Could not get geometry of device";
    for (size_t at; (at = errors->find(Warning)) != std::string::npos;) {
        size_t end = errors->find(')', at);
        end = end == std::string::npos ? errors->size() : end + 1;
        if (end < errors->size() && (*errors)[end] == '\n') end++;
        errors->erase(at, end - at);
    }
}

MtoolsOutcome RunMtools(const char* command, const ImageVolumePlace& place,
                        const std::vector<std::string>& arguments) {
    MtoolsOutcome outcome;
    // "|nolock": mtools takes no lock of its own, which would wait for the program's.
    std::string image = std::string(MtoolsImageName) + "|nolock@@" + std::to_string(place.Offset);
    std::vector<std::string> args = {command, "-i", image};
    for (const std::string& a : arguments)
        args.push_back(a.compare(0, 3, "::/") == 0 ? Converted(a, "UTF-8", "CP862") : a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env = MtoolsEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return outcome;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_adddup2(&actions, place.Descriptor, ImageDescriptorThere);
    // A command of its own process group: a Ctrl-C typed at the terminal reaches the
    // program, never an mtools command halfway through writing the volume.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid;
    int spawned = posix_spawnp(&pid, command, &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned == 0) {
        Drain(out[0], err[0], &outcome);
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.Output = Converted(outcome.Output, "CP862", "UTF-8");
        DropGeometryWarnings(&outcome.Errors);
    } else {
        outcome.Errors = std::string(command) + ": " + std::strerror(spawned);
    }
    close(out[0]);
    close(err[0]);
    return outcome;
}
