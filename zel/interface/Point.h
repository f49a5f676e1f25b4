#pragma once
// The interface kit's points. They are defined in support, below the messaging kit, so that
// messages can carry them.

#include "zel/support/Point.h"
