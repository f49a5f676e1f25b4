#pragma once
// The labels of numbered list items: roman numerals and letters.

#include <string>

#include "zel/support/SupportDefs.h"

enum class LetterCase { Upper, Lower };

// I V X L C D M, built by subtraction wherever the number lies nearer the higher numeral
// (8 is IIX, 49 IL); numbers below 1 give an empty numeral, numbers above 999 give M.
std::string RomanNumeral(int32 number, LetterCase letterCase);

// One letter from A to Z, repeating after Z (27 is A again); 0 gives no letter.
std::string ListLetter(int32 number, LetterCase letterCase);
