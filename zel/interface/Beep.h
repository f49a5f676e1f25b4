#pragma once
// The system's alert sound. This platform has no sound of its own for it, so a beep makes no
// noise; each one is counted so that callers can be checked for beeping when they should.

#include "zel/support/SupportDefs.h"

void Beep();
// How many beeps the process has made.
int32 BeepCount();
