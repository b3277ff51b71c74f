// file_blocks.h: the blocks the run's files are read into and written from, and
// who holds each. The core's one I/O path owns them all:
// - TextBlockCount text blocks in the program's data, where lines are found in
//   place and written lines gather: each open text file holds one, the file being
//   written holds one (so does the .FOT image while the fonts are installed);
//   opening one more is DOS's error 4, too many open files. Their size is the
//   platform's (the build sets it: what the DOS program's memory allows, larger on
//   the host).
// - the platform's two file blocks (platform.h), outside the data, which make the
//   DOS calls few and large: the write block, which the file being written fills
//   and is written from (a copy's source is read into it), and the check block,
//   which a written file is read back into, and which the open text file reads
//   through while no read-back needs it.
#ifndef QORVAL_FILE_BLOCKS_H
#define QORVAL_FILE_BLOCKS_H

#include <stdint.h>

#ifndef QORVAL_TEXT_BLOCK_SIZE
#define QORVAL_TEXT_BLOCK_SIZE 2176
#endif
const uint16_t TextBlockSize = QORVAL_TEXT_BLOCK_SIZE;
const uint16_t TextBlockCount = 2;

const uint8_t WriteBlock = 0, CheckBlock = 1;

// A new run starts with every block free (a run that ended early may have left
// files open).
void ForgetBlocks();
// A text block for `owner`: the one it holds, or a free one; error 4 at `place`
// when none is free. Released, it is free again.
uint8_t* TakeTextBlock(const void* owner, const char* place);
// The same for work that can do without one: none (nullptr) when none is free.
uint8_t* SpareTextBlock(const void* owner);
void ReleaseTextBlock(const void* owner);

// The check block for `owner`: true when it holds it now (it was free, or held by
// `owner` already). Released, it is free again.
bool TakeCheckBlock(const void* owner);
void ReleaseCheckBlock(const void* owner);

#endif
