/*
 * Looks up the length and second-byte range that the lead byte allows, then tests the following
 * bytes in order until one fails or the input ends.
 */
#include "zel/textenc/Utf8Sequence.h"

namespace {

struct LeadByte {
    int32 length;
    uint8 secondLow, secondHigh;  // the second byte's range; later ones are 0x80-0xBF
};

LeadByte ClassifyLead(uint8 lead)
{
    if (lead < 0x80)
        return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    // ED A0 would begin U+D800, the first surrogate.
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

int32 Utf8SequenceLength(const uint8* bytes, size_t available)
{
    // Reads a byte unconditionally, so available must be at least 1.
    LeadByte lead = ClassifyLead(bytes[0]);
    if (lead.length == 0)
        return -1;
    for (int32 i = 1; i < lead.length; i++) {
        if (size_t(i) >= available)
            return 0;
        uint8 low = i == 1 ? lead.secondLow : 0x80;
        uint8 high = i == 1 ? lead.secondHigh : 0xBF;
        // E2 82 41 gives -2, leaving 41 to start the next character.
        if (bytes[i] < low || bytes[i] > high)
            return -i;
    }
    return lead.length;
}
