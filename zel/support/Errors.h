#pragma once
// Status codes. The kernel defines them, as the lowest layer that returns them.

#include "zel/kernel/StatusCodes.h"
