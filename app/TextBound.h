#pragma once
// Bounds for texts the windows keep (history titles, status lines, typed addresses): a text
// longer than its bound is cut at the last whole UTF-8 character that fits.

#include "zel/support/ZString.h"

void CutToBound(ZString& text, int32 bytes);
