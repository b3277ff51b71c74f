// handles.h: the open files behind the DOS handles of the host edition.
#ifndef QORVAL_HANDLES_H
#define QORVAL_HANDLES_H

#include <stddef.h>
#include <stdint.h>

#include <memory>

// An open file: a host descriptor, read through a block read ahead so that the
// core's small reads do not each cost a system call; writes go straight to the
// file, so a full disk shows in the write that meets it, as on DOS. The backend
// of the file's drive adds its own part before each call through the hooks (an
// image file is fetched at its first read and stored on the volume at a commit
// and at the close).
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
    bool IsDevice() const;

protected:
    // Before a read, a commit and the close: 0 or the error.
    virtual uint16_t BeforeRead() { return 0; }
    virtual uint16_t BeforeCommit() { return 0; }
    virtual uint16_t BeforeClose() { return 0; }
    // Before a write: how many of `count` bytes written at the file's position
    // the drive can hold (a full volume takes what fits, as a full disk does).
    virtual uint16_t WriteRoom(uint16_t count) { return count; }

    int Descriptor;  // -1 once closed

private:
    bool DropReadAhead();

    std::unique_ptr<char[]> Ahead;  // bytes read ahead of the DOS file position
    size_t AheadAt = 0, AheadEnd = 0;
};

// Gives an open file its DOS handle.
uint16_t NewHandle(std::unique_ptr<OpenFile> file);
// Closes every open handle.
void CloseEveryHandle();

#endif
