#pragma once
// The storage kit's references to entries and nodes. They are defined in support, below the
// messaging kit, so that messages can carry them.

#include "zel/support/EntryRef.h"
