// image_tools.cpp: one mtools command at a time, its output read through pipes.
#include "platform/host/image_tools.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

std::string MtoolsPath(const std::vector<std::string>& parts) {
    std::string path = "::/";
    for (size_t i = 0; i < parts.size(); i++) {
        if (i) path += '/';
        path += parts[i];
    }
    return path;
}

// The environment of an mtools command: the program's own, with mtools' settings
// put first so that a user's MTOOLS_* variables or ~/.mtoolsrc change nothing.
static std::vector<std::string> MtoolsEnvironment() {
    static const char* const Settings[] = {
        "MTOOLSRC=/dev/null",     // no configuration file
        "MTOOLS_SKIP_CHECK=1",    // no refusal of an unusual boot sector or FAT
        "MTOOLS_NO_VFAT=1",       // 8.3 names only, as DOS makes them
        "MTOOLS_LOWER_CASE=0",    // names as stored
        "MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1",
        "LC_ALL=C",               // plain digits and ASCII in the listings
    };
    std::vector<std::string> env(std::begin(Settings), std::end(Settings));
    for (char** e = environ; *e; e++) {
        if (std::strncmp(*e, "MTOOLS", 6) == 0 || std::strncmp(*e, "LC_", 3) == 0 ||
            std::strncmp(*e, "LANG=", 5) == 0)
            continue;
        env.push_back(*e);
    }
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

MtoolsOutcome RunMtools(const char* command, const ImageVolumePlace& place,
                        const std::vector<std::string>& arguments) {
    MtoolsOutcome outcome;
    std::vector<std::string> args = {command, "-i",
                                     place.File + "@@" + std::to_string(place.Offset)};
    args.insert(args.end(), arguments.begin(), arguments.end());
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
    } else {
        outcome.Errors = std::string(command) + ": " + std::strerror(spawned);
    }
    close(out[0]);
    close(err[0]);
    return outcome;
}
