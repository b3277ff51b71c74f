// file_replace.h: a text file written anew beside its target, which takes the
// target's place only when it is complete.
#ifndef QORVAL_FILE_REPLACE_H
#define QORVAL_FILE_REPLACE_H

#include "text/short_text.h"
#include "text/text_file.h"

// A rewrite puts the new text in a temporary file beside `target`, which takes
// the target's place only when complete; on a failure before that the target
// keeps its old content and the temporary file is removed. The target must be
// open-able for writing, or the run ends there with the DOS error.
void BeginRewrite(TextFile& file, const ShortText& target);
void FinishRewrite(TextFile& file, const ShortText& target);

#endif
