// handles.cpp: reads, writes, commit and close on the DOS handles of the host
// edition. Reads are served from a large block read ahead, so the core's small
// reads do not each cost a system call; writes go straight to the file, so a full
// disk shows in the write that meets it, as on DOS.
#include "platform/host/handles.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/host/image_files.h"
#include "platform/platform.h"

const uint16_t DosErrorInvalidHandle = 6;
const uint16_t FirstHandle = 5;  // 0 to 4 are the standard devices
const size_t ReadAheadSize = 32768;  // reads of this size or more go to the file directly

struct OpenFile {
    int Fd = -1;              // host descriptor, -1 when the handle is free
    std::vector<char> Ahead;  // bytes read ahead of the DOS file position
    size_t AheadAt = 0, AheadEnd = 0;
};

static std::vector<OpenFile> OpenFiles;

uint16_t NewHandle(int fd) {
    size_t i = 0;
    while (i < OpenFiles.size() && OpenFiles[i].Fd >= 0) i++;
    if (i == OpenFiles.size()) OpenFiles.emplace_back();
    OpenFiles[i].Fd = fd;
    OpenFiles[i].AheadAt = OpenFiles[i].AheadEnd = 0;
    return (uint16_t)(FirstHandle + i);
}

static OpenFile* FileOf(uint16_t handle) {
    if (handle < FirstHandle || handle - FirstHandle >= (int)OpenFiles.size()) return nullptr;
    OpenFile* file = &OpenFiles[handle - FirstHandle];
    return file->Fd >= 0 ? file : nullptr;
}

// Reads what is left of `count` from the host file; false on an error.
static bool ReadHost(int fd, char* into, size_t count, size_t* got) {
    ssize_t n;
    do n = read(fd, into, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    *got = (size_t)n;
    return true;
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    OpenFile* file = FileOf(handle);
    if (!file) return DosErrorInvalidHandle;
    if (uint16_t error = ImageBeforeRead(file->Fd)) return error;
    char* into = (char*)buffer;
    size_t given = 0;
    bool failed = false;
    while (given < count && !failed) {
        if (file->AheadAt == file->AheadEnd) {
            size_t got = 0;
            if (count - given >= ReadAheadSize) {  // large enough to read in place
                failed = !ReadHost(file->Fd, into + given, count - given, &got);
                if (got == 0) break;
                given += got;
                continue;
            }
            file->Ahead.resize(ReadAheadSize);
            failed = !ReadHost(file->Fd, file->Ahead.data(), ReadAheadSize, &got);
            if (got == 0) break;
            file->AheadAt = 0;
            file->AheadEnd = got;
        }
        size_t n = file->AheadEnd - file->AheadAt;
        if (n > count - given) n = count - given;
        std::memcpy(into + given, file->Ahead.data() + file->AheadAt, n);
        file->AheadAt += n;
        given += n;
    }
    // An error after some bytes came shows at the next read.
    if (failed && given == 0) return DosErrorAccessDenied;
    *done = (uint16_t)given;
    return 0;
}

// Puts the host file position back where DOS has it: before the bytes read ahead.
static bool DropReadAhead(OpenFile* file) {
    off_t unread = (off_t)(file->AheadEnd - file->AheadAt);
    file->AheadAt = file->AheadEnd = 0;
    return unread == 0 || lseek(file->Fd, -unread, SEEK_CUR) >= 0;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    OpenFile* file = FileOf(handle);
    if (!file) return DosErrorInvalidHandle;
    if (!DropReadAhead(file)) return DosErrorAccessDenied;
    uint16_t room = ImageWriteRoom(file->Fd, count);
    // Writing no bytes cuts the file at the current position, as on DOS.
    if (count == 0) {
        off_t at = lseek(file->Fd, 0, SEEK_CUR);
        return at >= 0 && ftruncate(file->Fd, at) == 0 ? 0 : DosErrorAccessDenied;
    }
    count = room;  // on a full image, as on a full disk, a write takes what fits
    const char* bytes = (const char*)buffer;
    // A full disk is a short write, as on DOS, not an error.
    while (*done < count) {
        ssize_t n = write(file->Fd, bytes + *done, count - *done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return (n < 0 && errno != ENOSPC) ? DosErrorAccessDenied : 0;
        *done = (uint16_t)(*done + n);
    }
    return 0;
}

uint16_t DosClose(uint16_t handle) {
    OpenFile* file = FileOf(handle);
    if (!file) return DosErrorInvalidHandle;
    int fd = file->Fd;
    file->Fd = -1;
    file->AheadAt = file->AheadEnd = 0;
    uint16_t error = ImageClosing(fd);
    if (close(fd) != 0 && !error) error = DosErrorAccessDenied;
    return error;
}

uint16_t DosCommit(uint16_t handle) {
    OpenFile* file = FileOf(handle);
    if (!file) return DosErrorInvalidHandle;
    if (uint16_t error = ImageCommit(file->Fd)) return error;
    return fsync(file->Fd) == 0 ? 0 : DosErrorAccessDenied;
}

bool DosCloseCommits() { return false; }

bool DosIsDevice(uint16_t handle) {
    OpenFile* file = FileOf(handle);
    struct stat st;
    return file && fstat(file->Fd, &st) == 0 && S_ISCHR(st.st_mode);
}
