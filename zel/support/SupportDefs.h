#pragma once
// Fixed-width integer names, times, ids and four-character codes. The kernel defines them,
// as the lowest layer that needs them.

#include "zel/kernel/BaseTypes.h"
