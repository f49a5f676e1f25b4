/*
 * Turns item numbers into roman numerals and letters, built in upper case and lowered at the end.
 */
#include "layout/ListLabels.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr char kNumerals[] = "IVXLCDM";
constexpr int32 kValues[] = {1, 5, 10, 50, 100, 500, 1000};
constexpr int32 kLargest = 1000;

std::string InCase(std::string text, LetterCase letterCase)
{
    if (letterCase == LetterCase::Lower) {
        for (char& c : text)
            c = char(tolower(uint8(c)));
    }
    return text;
}

}  // namespace

std::string RomanNumeral(int32 number, LetterCase letterCase)
{
    // The cap at 1000 also keeps the search for high within kValues.
    int32 n = number < 0 ? 0 : number > kLargest - 1 ? kLargest : number;
    std::string numeral;
    std::string pending;
    while (n != 0) {
        int32 high = 1;
        while (n > kValues[high])
            high++;
        int32 low = high - 1;
        if (n - kValues[low] <= kValues[high] - n) {
            numeral += kNumerals[low];
            n -= kValues[low];
        } else {
            // A numeral subtracted from is found before those that precede it, so it waits and is
            // appended in reverse: 40 stores L, then X, and gives XL.
            pending += kNumerals[high];
            n = kValues[high] - n;
        }
    }
    numeral.append(pending.rbegin(), pending.rend());
    return InCase(numeral, letterCase);
}

std::string ListLetter(int32 number, LetterCase letterCase)
{
    // Widened first, because the lowest int32 has no positive counterpart.
    int64 n = std::llabs(int64(number));
    if (n == 0)
        return std::string();
    return InCase(std::string(1, char('A' + (n - 1) % 26)), letterCase);
}
