// folder_drive.h: drives that are host folders (the stand-in DOS's own kind).
#ifndef QORVAL_FOLDER_DRIVE_H
#define QORVAL_FOLDER_DRIVE_H

#include <memory>
#include <string>

#include "platform/host/drives.h"

// A drive whose root is the host directory `hostDirectory`.
std::unique_ptr<Drive> NewFolderDrive(const std::string& hostDirectory);

// Whether the listings of host directories are kept: read once and kept until the
// program changes that directory (the host edition's entry turns this on). Off,
// every call reads the directory afresh, for tests that change the drive folders
// behind the program's back. Either way the kept listings go.
void KeepFolderListings(bool keep);
void ForgetFolderListings();

#endif
