// image_users.cpp: the open files of every process, as /proc/PID/fd and
// /proc/PID/fdinfo show them.
#include "platform/host/image_users.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/volume_site.h"

// The parent's process number, the fourth field of /proc/PID/stat (after the name
// in parentheses, which may hold spaces).
static long ParentOf(const std::string& process) {
    std::string text = KernelFileText(process + "/stat");
    size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) return -1;
    return std::strtol(text.c_str() + close + 4, nullptr, 10);  // ") S PPID"
}

// True when the descriptor's open flags (fdinfo's "flags:", in octal) allow writing.
static bool OpenForWriting(const std::string& process, const char* fd) {
    std::string text = KernelFileText(process + "/fdinfo/" + fd);
    size_t at = text.compare(0, 6, "flags:") == 0 ? 0 : text.find("\nflags:");
    if (at == std::string::npos) return false;
    at += text[at] == '\n' ? 7 : 6;
    return (std::strtol(text.c_str() + at, nullptr, 8) & O_ACCMODE) != O_RDONLY;
}

static std::string NameOf(const std::string& process) {
    std::string name = KernelFileText(process + "/comm");
    name = name.substr(0, name.find('\n'));
    return name.empty() ? "a program" : name;
}

// True when the process holds the file open for writing on one of its descriptors.
static bool WritesFile(const std::string& process, const struct stat& image) {
    DIR* fds = opendir((process + "/fd").c_str());
    if (!fds) return false;  // gone, or another user's
    bool found = false;
    while (struct dirent* d = readdir(fds)) {
        struct stat st;
        if (d->d_name[0] == '.' || fstatat(dirfd(fds), d->d_name, &st, 0) != 0) continue;
        if (SameHostFile(st, image) && OpenForWriting(process, d->d_name)) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

std::string OtherWriterOf(int fd) {
    struct stat image;
    if (fstat(fd, &image) != 0) return std::string();
    DIR* proc = opendir("/proc");
    if (!proc) return std::string();
    long self = getpid();
    std::string found;
    while (struct dirent* d = readdir(proc)) {
        char* end;
        long pid = std::strtol(d->d_name, &end, 10);
        if (pid <= 0 || *end || pid == self) continue;
        std::string process = std::string("/proc/") + d->d_name;
        if (!WritesFile(process, image) || ParentOf(process) == self) continue;
        found = NameOf(process) + ", process " + d->d_name;
        break;
    }
    closedir(proc);
    return found;
}
