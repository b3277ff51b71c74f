// handles.h: the table of open files behind the DOS handles of the host edition.
#ifndef QORVAL_HANDLES_H
#define QORVAL_HANDLES_H

#include <stdint.h>

// Gives an open host file descriptor its DOS handle.
uint16_t NewHandle(int fd);

#endif
