// image_users.h: another program that has an image open for writing, found through
// /proc: an emulator (86Box, PCem, DOSBox's imgmount) that runs the image keeps it
// open without a lock, and writes its own idea of the FAT back over the changes.
#ifndef QORVAL_IMAGE_USERS_H
#define QORVAL_IMAGE_USERS_H

#include <string>

// The program that has the file open on `fd` (the same file, or the same block
// device) open for writing, as "NAME, process PID"; empty when none has. Only the
// processes whose open files this one may see are looked at: those of the same
// user, or every one for root. This program and its own children (the mtools
// commands) are left out.
std::string OtherWriterOf(int fd);

#endif
