/*
 * Checks the tint for NaN and range once, then tints each colour channel separately.
 */
#include "zel/interface/GraphicsDefs.h"

#include <algorithm>
#include <cmath>

namespace {

uint8 TintComponent(uint8 value, float tint)
{
    // For value 100, tint 0.6 gives 100 + 155 * 0.4 = 162, and tint 1.3 gives 100 * 0.7 = 70.
    float result = tint <= 1.0f ? value + (255.0f - value) * (1.0f - tint) : value * (2.0f - tint);
    return uint8(std::lround(std::clamp(result, 0.0f, 255.0f)));
}

}  // namespace

rgb_color tint_color(rgb_color color, float tint)
{
    if (std::isnan(tint))
        return color;
    tint = std::clamp(tint, Z_LIGHTEN_MAX_TINT, Z_DARKEN_MAX_TINT);
    return rgb_color{TintComponent(color.red, tint), TintComponent(color.green, tint),
                     TintComponent(color.blue, tint), color.alpha};
}
