#pragma once
// The interface kit's rectangles. They are defined in support, below the messaging kit, so
// that messages can carry them.

#include "zel/support/Rect.h"
