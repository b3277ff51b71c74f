// command_tail.h: the words of the command tail: "/?" asks for the usage screen
// instead of a run, "/U" for the uninstall instead of an installation. Words are
// separated by spaces and tabs; other words are ignored.
#ifndef QORVAL_COMMAND_TAIL_H
#define QORVAL_COMMAND_TAIL_H

// True when one word of the tail is "/?".
bool AsksForUsage(const char* tail);
// True when one word of the tail is "/U" or "/u".
bool AsksForUninstall(const char* tail);

// When the command tail asks for it, prints the usage screen and ends the program
// with exit code 0, before anything is checked, read or changed.
void ShowUsageWhenAsked();

// True when the program's command tail asks for the uninstall.
bool UninstallAsked();

#endif
