/*
 * Builds the 256-entry colour list first and then, by searching that list, the table that turns a
 * 15-bit colour into an index. The search compares 32768 cells with 255 colours, over eight
 * million distances, so the result is made once and shared by later callers.
 */
#include "zel/interface/SystemColors.h"

#include <memory>

namespace {

constexpr uint8 kCubeLevels[6] = {0, 51, 102, 153, 204, 255};

// In order: the six diagonal places of the cube, then indexes 248 to 254.
constexpr uint32 kExtraColors[13] = {
    0x52188C,  // visited links
    0x800000, 0x008000, 0x000080, 0x800080, 0x008080, 0x808000,
    0xFFA500, 0xA52A2A, 0xFFC0CB, 0x4682B4, 0xF5DEB3, 0x87CEEB,
};

rgb_color ColorOf(uint32 rrggbb)
{
    return make_color(uint8(rrggbb >> 16), uint8(rrggbb >> 8), uint8(rrggbb));
}

void FillColorList(color_map& map)
{
    for (int32 i = 0; i < 32; i++) {
        // Steps of 8 would end at 31 * 8 = 248, so the last grey is set to 255 to give pure white.
        uint8 level = i == 31 ? 255 : uint8(i * 8);
        map.color_list[i] = make_color(level, level, level);
    }
    // Runs on through both loops below: the cube's grey diagonal takes the first six extra colours
    // and indexes 248 to 254 the other seven, 13 in all, so the table's length and order must
    // match.
    int32 extra = 0;
    for (int32 r = 0; r < 6; r++) {
        for (int32 g = 0; g < 6; g++) {
            for (int32 b = 0; b < 6; b++) {
                bool grey = r == g && g == b;
                map.color_list[32 + 36 * r + 6 * g + b] =
                    grey ? ColorOf(kExtraColors[extra++])
                         : make_color(kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
            }
        }
    }
    for (int32 i = 248; i < 255; i++)
        map.color_list[i] = ColorOf(kExtraColors[extra++]);
    map.color_list[Z_TRANSPARENT_8_BIT] = Z_TRANSPARENT_32_BIT;
}

uint8 NearestIndex(const color_map& map, int32 red, int32 green, int32 blue)
{
    int32 best = 0;
    int32 bestDistance = INT32_MAX;
    for (int32 i = 0; i < 256; i++) {
        // This entry holds the transparent marker, not a colour to be matched.
        if (i == Z_TRANSPARENT_8_BIT)
            continue;
        const rgb_color& c = map.color_list[i];
        int32 dr = c.red - red;
        int32 dg = c.green - green;
        int32 db = c.blue - blue;
        int32 distance = dr * dr + dg * dg + db * db;
        // On a tie the lower index wins.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8(best);
}

// A cell stands for the colour its components are rounded to when dithering: 8 times each
// five-bit component.
void FillIndexMap(color_map& map)
{
    // Cell 32767 is (248, 248, 248): index 30 (240) lies at distance 192 and index 31 (255) at
    // 147, so it maps to white.
    for (int32 cell = 0; cell < 32768; cell++)
        map.index_map[cell] = NearestIndex(map, (cell >> 10) * 8, ((cell >> 5) & 31) * 8, (cell & 31) * 8);
}

std::unique_ptr<color_map> BuildSystemColors()
{
    auto map = std::make_unique<color_map>();
    FillColorList(*map);
    FillIndexMap(*map);
    return map;
}

}  // namespace

// A function's static is initialised once even if several threads make the first call together;
// the others wait for it.
const color_map* system_colors()
{
    // Never freed: threads still running while the process exits may use it.
    static const color_map* sMap = BuildSystemColors().release();
    return sMap;
}
