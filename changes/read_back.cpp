// read_back.cpp: the read-back checks of written files, in the check block.
#include "changes/read_back.h"

#include "platform/platform.h"
#include "text/file_blocks.h"

// The read-backs' hold on the check block.
static const char Reading = 0;

// The check block taken and the file `name` opened, or the error of either.
static uint16_t Start(const char* name, uint16_t* handle) {
    if (!TakeCheckBlock(&Reading)) return DosErrorTooManyOpenFiles;
    uint16_t error = DosOpenForReading(name, handle);
    if (error) ReleaseCheckBlock(&Reading);
    return error;
}

// The outcome of a read-back whose reads and comparisons gave `error` (0: none)
// and `same`, and whose close gave `closeError`.
static ReadBack Outcome(uint16_t error, bool same, uint16_t closeError, uint16_t* failure) {
    ReleaseCheckBlock(&Reading);
    *failure = error ? error : closeError;
    if (*failure) return ReadBack::Failed;
    return same ? ReadBack::Same : ReadBack::Differs;
}

// A piece at a time: in a text block when one is free (a piece of its size, so
// fewer and longer copies and sums), else 512 bytes through the stack.
void AddBlockToDigest(Digest& digest, uint8_t block, uint16_t count) {
    static const char Summing = 0;
    uint8_t onStack[512];
    uint8_t* piece = SpareTextBlock(&Summing);
    uint16_t pieceSize = piece ? TextBlockSize : (uint16_t)sizeof onStack;
    if (!piece) piece = onStack;
    for (uint16_t at = 0, n; at < count; at = (uint16_t)(at + n)) {  // at + n <= count: no wrap
        n = (uint16_t)(count - at) < pieceSize ? (uint16_t)(count - at) : pieceSize;
        DosGetFromBlock(block, at, piece, n);
        AddToDigest(digest, piece, n);
    }
    ReleaseTextBlock(&Summing);
}

// Reads the file `name` through the check block into `digest` (started here), to
// its end or until more than `enough` bytes are in: 0, or the DOS error.
static uint16_t ReadIntoDigest(const char* name, Digest& digest, uint32_t enough) {
    uint16_t handle, done;
    if (uint16_t error = Start(name, &handle)) return error;
    uint16_t size = DosBlockSize(), failed;
    StartDigest(digest);
    do {
        failed = DosReadIntoBlock(handle, CheckBlock, size, &done);
        if (failed) break;
        AddBlockToDigest(digest, CheckBlock, done);
    } while (done == size && digest.Length <= enough);
    uint16_t closeError = DosClose(handle);
    ReleaseCheckBlock(&Reading);
    return failed ? failed : closeError;
}

uint16_t DigestFile(const char* name, Digest& digest) { return ReadIntoDigest(name, digest, 0xFFFFFFFFu); }

static ReadBack ReadBackDigest(const char* name, const Digest& expected, uint16_t* error) {
    Digest stored;
    if ((*error = ReadIntoDigest(name, stored, expected.Length)) != 0) return ReadBack::Failed;
    return SameDigest(stored, expected) ? ReadBack::Same : ReadBack::Differs;
}

// Compares the file open as `out` with its source block by block: the source read
// again from `in`, or held whole in the write block (`done` bytes of it; a read of
// the whole block does not tell that the file ends there, so one more read must
// find nothing). 0, or the error of a read; `same` tells.
static uint16_t CompareBlocks(uint16_t in, uint16_t out, bool reread, uint16_t done, bool* same) {
    uint16_t size = DosBlockSize(), got, error;
    for (*same = false;;) {
        if (reread && (error = DosReadIntoBlock(in, WriteBlock, size, &done)) != 0) return error;
        if ((error = DosReadIntoBlock(out, CheckBlock, size, &got)) != 0) return error;
        if (got != done || !DosBlocksMatch(done)) return 0;
        if (done < size) break;
        if (!reread) done = 0;  // a source held whole: the copy must end here too
    }
    *same = true;
    return 0;
}

ReadBack ReadBackCopy(const char* source, const char* copy, uint16_t held, uint16_t* error) {
    bool reread = held == NotHeldInWriteBlock, same = false;
    uint16_t in = 0, out;
    if ((*error = Start(copy, &out)) != 0) return ReadBack::Failed;
    uint16_t failed = reread ? DosOpenForReading(source, &in) : 0;
    uint16_t closeError = 0;
    if (!failed) {
        failed = CompareBlocks(in, out, reread, held, &same);
        if (reread) closeError = DosClose(in);
    }
    uint16_t copyClose = DosClose(out);
    return Outcome(failed, same, closeError ? closeError : copyClose, error);
}

ReadBack ReadBackLike(const char* name, const char* like, const Digest& expected, uint16_t* error) {
    ReadBack found = like ? ReadBackCopy(like, name, NotHeldInWriteBlock, error) : ReadBack::Differs;
    return found == ReadBack::Same ? found : ReadBackDigest(name, expected, error);
}
