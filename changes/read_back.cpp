// read_back.cpp: the read-back checks of written files.
#include "changes/read_back.h"

#include "platform/platform.h"
#include "text/run_error.h"

// Adds the first `count` bytes of the platform's copy buffer to a digest.
static void AddCopyBufferToDigest(Digest& digest, uint16_t count) {
    const uint16_t pieceSize = 512;
    uint8_t piece[pieceSize];
    for (uint16_t at = 0; at < count; at = (uint16_t)(at + pieceSize)) {
        uint16_t n = (uint16_t)(count - at) < pieceSize ? (uint16_t)(count - at) : pieceSize;
        DosPeekCopyBuffer(at, piece, n);
        AddToDigest(digest, piece, n);
    }
}

// Reads the file `name` through the copy buffer into `digest` (started here), to
// its end or until more than `enough` bytes are in: 0, or the DOS error.
static uint16_t ReadIntoDigest(const char* name, Digest& digest, uint32_t enough) {
    uint16_t handle, done;
    uint16_t error = DosOpenForReading(name, &handle);
    if (error) return error;
    uint16_t size = DosCopyBufferSize();
    StartDigest(digest);
    do {
        error = DosReadCopyBuffer(handle, size, &done);
        if (error) break;
        AddCopyBufferToDigest(digest, done);
    } while (done == size && digest.Length <= enough);
    uint16_t closeError = DosClose(handle);
    return error ? error : closeError;
}

uint16_t DigestFile(const char* name, Digest& digest) { return ReadIntoDigest(name, digest, 0xFFFFFFFFu); }

uint16_t ReadBackSent(const char* name, const Digest& sent) {
    Digest stored;
    if (uint16_t error = ReadIntoDigest(name, stored, sent.Length)) return error;
    return SameDigest(stored, sent) ? 0 : ErrorDiskWrite;
}

// Compares the file open as `out` with its source block by block: the source read
// again from `in`, or held whole in the copy buffer (`done` bytes of it).
static uint16_t CompareBlocks(uint16_t in, uint16_t out, bool reread, uint16_t done) {
    uint16_t size = DosCopyBufferSize(), got, error;
    for (;;) {
        if (reread && (error = DosReadCopyBuffer(in, size, &done)) != 0) return error;
        if ((error = DosReadCheckBuffer(out, size, &got)) != 0) return error;
        if (got != done || !DosCheckBufferMatches(done)) return ErrorDiskWrite;
        if (done < size) return 0;
        if (!reread) done = 0;  // a source held whole: the copy must end here too
    }
}

uint16_t ReadBackCopy(const char* source, const char* copy, uint16_t held) {
    bool reread = held == NotHeldInCopyBuffer;
    uint16_t in = 0, out, error;
    if (reread && (error = DosOpenForReading(source, &in)) != 0) return error;
    error = DosOpenForReading(copy, &out);
    if (!error) {
        error = CompareBlocks(in, out, reread, held);
        DosClose(out);
    }
    if (reread) DosClose(in);
    return error;
}
