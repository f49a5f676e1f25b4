#pragma once
// The colour names an attribute value may use: the CSS colour keywords and two older
// names, sorted by name.

#include <span>

#include "zel/support/SupportDefs.h"

struct ColorName {
    const char* name;  // lower case
    uint32 color;      // 0xRRGGBB
};

std::span<const ColorName> ColorNames();

// The colour of a lower-case name, or -1 when there is no such name.
int32 LookupColorName(const char* name);
