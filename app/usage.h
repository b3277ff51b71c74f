// usage.h: the usage screen that "QORVAL /?" prints instead of a run.
#ifndef QORVAL_USAGE_H
#define QORVAL_USAGE_H

// True when one word of the command tail (words are separated by spaces and tabs)
// is "/?".
bool AsksForUsage(const char* tail);

// When the command tail asks for it, prints the usage screen and ends the program
// with exit code 0, before anything is checked, read or changed.
void ShowUsageWhenAsked();

#endif
