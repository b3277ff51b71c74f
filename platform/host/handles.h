// handles.h: the open files behind the DOS handles of the host edition.
#ifndef QORVAL_HANDLES_H
#define QORVAL_HANDLES_H

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "platform/platform.h"

// An open file: a host descriptor, each call one read or write of it (the core
// reads and writes in large blocks), so a full disk shows in the write that meets
// it, as on DOS. The backend of the file's drive adds its own part before each call
// through the hooks (an image file is fetched at its first read and stored on the
// volume at a commit and at the close).
class OpenFile {
public:
    explicit OpenFile(int descriptor) : Descriptor(descriptor) {}
    virtual ~OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // The calls on the file's handle; `*done` is 0 when Read and Write are called.
    uint16_t Read(void* buffer, uint16_t count, uint16_t* done);
    uint16_t Write(const void* buffer, uint16_t count, uint16_t* done);
    uint16_t Commit();
    uint16_t Close();

protected:
    // Before a read and the close: 0 or the error.
    virtual uint16_t BeforeRead() { return 0; }
    virtual uint16_t BeforeClose() { return 0; }
    // A commit: the contents written out to the disk (the host file's fsync).
    virtual uint16_t CommitContents();
    // Before a write: how many of `count` bytes written at the file's position
    // the drive can hold (a full volume takes what fits, as a full disk does).
    virtual uint16_t WriteRoom(uint16_t count) { return count; }

    int Descriptor;  // -1 once closed
};

// The DOS error code DOS gives where a host call failed with `error` (an errno
// value): 5 access denied for what the system refuses (permissions, a read-only
// file system, a name that is taken, a write on a handle opened for reading), 2
// and 3 for a name or a path that is not there, 4 too many open files; every other
// error, EIO first, is the disk error `failure` of the call (100 disk read error,
// 101 disk write error).
uint16_t DosErrorOfHost(int error, uint16_t failure);

// Gives an open file its DOS handle.
uint16_t NewHandle(std::unique_ptr<OpenFile> file);
// Closes every open handle.
void CloseEveryHandle();

#endif
