// file_removal.h: files and directories the run takes away, through the same layer
// as every change: a file already gone is no error, a directory goes only when empty.
#ifndef QORVAL_FILE_REMOVAL_H
#define QORVAL_FILE_REMOVAL_H

#include "text/short_text.h"

// Deletes the file (whether it is there to remove is IsFile's, text/file_location.h);
// one that is gone already is no error (a delete that says the
// file is not there, of a file that is, fails). Any other failure ends the run at
// `place`.
void RemoveFile(const ShortText& path, const char* place);

// Removes the directory when it is empty: true when it went. One that holds an
// entry, or is gone already, stays without an error; any other failure ends the
// run at `place`.
bool RemoveDirectoryWhenEmpty(const ShortText& path, const char* place);

#endif
