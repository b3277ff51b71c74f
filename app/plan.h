// plan.h: what will be installed where, announced before the confirmation.
#ifndef QORVAL_PLAN_H
#define QORVAL_PLAN_H

#include <stdint.h>

#include "model/catalogue.h"

// Lists the fonts to install in Windows (setting WindowsChangeDue) and, when the
// Netscape change is due, chooses NetscapeFontPair; when no pair can be chosen the
// Netscape change is no longer due.
void PlanInstallation();

// `first` (1, 3 or 5) when rows first and first + 1 are each Found or Installed
// (both there once the run is done); otherwise 0.
int16_t FontPairAvailable(int16_t first);

// Writes "1) name", "2) name" .. for each catalogue font with `marked` set, in
// catalogue order.
void ListFonts(bool FontEntry::*marked);

#endif
