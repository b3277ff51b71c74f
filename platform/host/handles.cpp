// handles.cpp: reads, writes, commit and close on the DOS handles of the host
// edition, each handle an open file of its drive's backend.
#include "platform/host/handles.h"

#include <errno.h>
#include <unistd.h>

#include <vector>

#include "platform/platform.h"

const uint16_t FirstHandle = 5;  // 0 to 4 are the standard devices

// The open files by handle, from FirstHandle; null where a handle is free.
static std::vector<std::unique_ptr<OpenFile>> OpenFiles;

uint16_t NewHandle(std::unique_ptr<OpenFile> file) {
    size_t i = 0;
    while (i < OpenFiles.size() && OpenFiles[i]) i++;
    if (i == OpenFiles.size()) OpenFiles.emplace_back();
    OpenFiles[i] = std::move(file);
    return (uint16_t)(FirstHandle + i);
}

static OpenFile* FileOf(uint16_t handle) {
    if (handle < FirstHandle || handle - FirstHandle >= (int)OpenFiles.size()) return nullptr;
    return OpenFiles[handle - FirstHandle].get();
}

uint16_t DosErrorOfHost(int error, uint16_t failure) {
    switch (error) {
        case EACCES: case EPERM: case EROFS: case ETXTBSY: case EISDIR: case EEXIST:
        case ENOTEMPTY: case ELOOP: case EBUSY: case EBADF:
            return DosErrorAccessDenied;
        case ENOENT:
            return DosErrorFileNotFound;
        case ENOTDIR: case ENAMETOOLONG:
            return DosErrorPathNotFound;
        case EMFILE: case ENFILE:
            return DosErrorTooManyOpenFiles;
        default:
            return failure;
    }
}

// A host read that gives less than it was asked for has met the file's end (the
// files are regular files), so no other read is made to learn that: a DOS read of
// a small file is one system call.
uint16_t OpenFile::Read(void* buffer, uint16_t count, uint16_t* done) {
    if (uint16_t error = BeforeRead()) return error;
    ssize_t n;
    do n = read(Descriptor, buffer, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return DosErrorOfHost(errno, DosErrorDiskRead);
    *done = (uint16_t)n;
    return 0;
}

uint16_t OpenFile::Write(const void* buffer, uint16_t count, uint16_t* done) {
    uint16_t room = WriteRoom(count);
    // Writing no bytes cuts the file at the current position, as on DOS.
    if (count == 0) {
        off_t at = lseek(Descriptor, 0, SEEK_CUR);
        if (at >= 0 && ftruncate(Descriptor, at) == 0) return 0;
        return DosErrorOfHost(errno, DosErrorDiskWrite);
    }
    const char* bytes = (const char*)buffer;
    // A full disk is a short write, as on DOS, not an error.
    while (*done < room) {
        ssize_t n = write(Descriptor, bytes + *done, room - *done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != ENOSPC && errno != EDQUOT)
            return DosErrorOfHost(errno, DosErrorDiskWrite);
        if (n <= 0) return 0;
        *done = (uint16_t)(*done + n);
    }
    return 0;
}

uint16_t OpenFile::CommitContents() {
    return fsync(Descriptor) == 0 ? 0 : DosErrorOfHost(errno, DosErrorDiskWrite);
}

uint16_t OpenFile::Commit() { return CommitContents(); }

// A close that fails (EIO on the last write-back) is a disk write error.
uint16_t OpenFile::Close() {
    uint16_t error = BeforeClose();
    if (close(Descriptor) != 0 && errno != EINTR && !error)
        error = DosErrorOfHost(errno, DosErrorDiskWrite);
    Descriptor = -1;
    return error;
}


void CloseEveryHandle() {
    for (std::unique_ptr<OpenFile>& file : OpenFiles) {
        if (file) file->Close();
        file.reset();
    }
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    OpenFile* file = FileOf(handle);
    return file ? file->Read(buffer, count, done) : DosErrorInvalidHandle;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    OpenFile* file = FileOf(handle);
    return file ? file->Write(buffer, count, done) : DosErrorInvalidHandle;
}

// The handle is free again before the file's own close runs, as it was on DOS.
uint16_t DosClose(uint16_t handle) {
    if (!FileOf(handle)) return DosErrorInvalidHandle;
    std::unique_ptr<OpenFile> file = std::move(OpenFiles[handle - FirstHandle]);
    return file->Close();
}

uint16_t DosCommit(uint16_t handle) {
    OpenFile* file = FileOf(handle);
    return file ? file->Commit() : DosErrorInvalidHandle;
}

bool DosCloseCommits() { return false; }

// The drives hold files and directories only (a listing takes no other kind of
// host entry, and an image's files are copies), so no handle is a device.
bool DosIsDevice(uint16_t) { return false; }
