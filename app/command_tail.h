// command_tail.h: the words of the command tail: "/?" asks for the usage screen
// instead of a run, "/U" for the uninstall instead of an installation; any other
// word that begins with a switch character ("/" or "-") is a mistake, answered
// with the usage screen. Words are separated by spaces and tabs; words without a
// switch character are ignored.
#ifndef QORVAL_COMMAND_TAIL_H
#define QORVAL_COMMAND_TAIL_H

#include <stdint.h>

#include "text/short_text.h"

// The exit code of a command tail with a switch the program does not take.
const uint8_t ExitUsageError = 64;

// True when one word of the tail is "/?".
bool AsksForUsage(const char* tail);
// True when one word of the tail is "/U" or "/u".
bool AsksForUninstall(const char* tail);
// The first word of the tail that begins with "/" or "-" and is none of "/?",
// "/U" and "/u" (such as "/X", "-U", "/U/X"); empty when there is none.
ShortText UnknownSwitch(const char* tail);

// Before anything is checked, read or changed: with a switch the program does not
// take, prints the usage screen, names the switch on the error stream and ends
// the program with ExitUsageError; when the tail asks for it, prints the usage
// screen and ends the program with exit code 0.
void ShowUsageWhenAsked();

// True when the program's command tail asks for the uninstall.
bool UninstallAsked();

#endif
