// file_replace.h: a text file written anew beside its target, which takes the
// target's place only when it is complete and reads back as written.
#ifndef QORVAL_FILE_REPLACE_H
#define QORVAL_FILE_REPLACE_H

#include "text/short_text.h"
#include "text/text_file.h"

// A rewrite puts the new text in a temporary file beside `target` (a name no
// entry has), then replaces the target: the old file renamed aside to another
// free name, the new one renamed in, the aside copy deleted. If the second
// rename fails the old file is renamed back. On a failure before the replace the
// target keeps its old content and the temporary file is removed; a failure at
// the replace says in one line where the old and the new text are. The target
// must be open-able for writing, or the run ends there with the DOS error.
void BeginRewrite(TextFile& file, const ShortText& target);
void FinishRewrite(TextFile& file, const ShortText& target);

#endif
