// installation.cpp: the order of the installation phases.
#include "app/installation.h"

void RunInstallation() {}
