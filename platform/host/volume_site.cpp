// volume_site.cpp: what file or disk a drive's bytes are on, through fstat and the
// kernel's description of block devices in /sys/dev/block.
#include "platform/host/volume_site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

static std::string DeviceNumber(dev_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

static std::string FileKey(const struct stat& st) {
    return "file " + DeviceNumber(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Read with one read of its own, not through the C++ streams, which would put the
// locales of the C++ library into the program.
std::string KernelFileText(const std::string& path) {
    char text[4096];
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    ssize_t n = read(fd, text, sizeof text);
    close(fd);
    return n > 0 ? std::string(text, (size_t)n) : std::string();
}

// The first line of a file of /sys; empty when there is none.
static std::string SysLine(const std::string& path) {
    std::string text = KernelFileText(path);
    return text.substr(0, text.find('\n'));
}

static uint64_t SysNumber(const std::string& path) {
    return std::strtoull(SysLine(path).c_str(), nullptr, 10);
}

// A block device's site: a partition is its start on the whole disk; a loop
// device's bytes are those of its backing file from its offset on.
static VolumeSite SiteOfBlockDevice(dev_t device) {
    VolumeSite site;
    std::string sys = "/sys/dev/block/" + DeviceNumber(device);
    std::string disk = sys;
    if (!SysLine(sys + "/partition").empty()) {
        site.First = SysNumber(sys + "/start") * 512;  // in sectors of 512 bytes
        disk = sys + "/..";
    }
    site.Length = SysNumber(sys + "/size") * 512;
    std::string backing = SysLine(disk + "/loop/backing_file");
    struct stat st;
    if (!backing.empty() && stat(backing.c_str(), &st) == 0) {
        site.Storage = FileKey(st);
        site.First += SysNumber(disk + "/loop/offset");
    } else if (!SysLine(disk + "/dev").empty()) {
        site.Storage = "disk " + SysLine(disk + "/dev");
    }
    return site;
}

VolumeSite SiteOfImage(int fd, uint64_t offset, uint64_t length) {
    VolumeSite site;
    struct stat st;
    if (fstat(fd, &st) != 0) return site;
    if (S_ISBLK(st.st_mode)) {
        site = SiteOfBlockDevice(st.st_rdev);
        if (site.Storage.empty()) site.Storage = "disk " + DeviceNumber(st.st_rdev);
    } else {
        site.Storage = FileKey(st);
    }
    site.First += offset;
    site.Length = length;
    return site;
}

VolumeSite SiteOfFolder(const std::string& folder) {
    VolumeSite site;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return site;
    if (major(st.st_dev) != 0) site = SiteOfBlockDevice(st.st_dev);
    site.Folder = DeviceNumber(st.st_dev) + ":" + std::to_string(st.st_ino);
    return site;
}

bool SameHostFile(const struct stat& a, const struct stat& b) {
    if (S_ISBLK(a.st_mode) && S_ISBLK(b.st_mode)) return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameVolume(const VolumeSite& a, const VolumeSite& b) {
    if (!a.Folder.empty() && !b.Folder.empty()) return a.Folder == b.Folder;
    return !a.Storage.empty() && a.Storage == b.Storage && a.First < b.First + b.Length &&
           b.First < a.First + a.Length;
}
