/*
 * Turns a key into a scroll move and applies that move to a bar's value. ScrollKeyFor picks the
 * kind, bar and direction; Apply does the arithmetic and keeps the result in range.
 */
#include "app/ScrollKeys.h"

#include <algorithm>

ScrollKeyMove ScrollKeyFor(uint8 key, bool hasHorizontal, bool hasVertical)
{
    ScrollKeyMove move;
    if (key == Z_LEFT_ARROW || key == Z_RIGHT_ARROW) {
        // Without a horizontal bar the move stays None; the arrow does not fall back to the
        // vertical bar.
        if (hasHorizontal)
            move = {ScrollKeyMove::SmallStep, Z_HORIZONTAL, key == Z_LEFT_ARROW ? -1 : 1};
        return move;
    }
    if (!hasVertical)
        return move;
    switch (key) {
    case Z_HOME: move = {ScrollKeyMove::ToStart, Z_VERTICAL, -1}; break;
    case Z_END: move = {ScrollKeyMove::ToEnd, Z_VERTICAL, 1}; break;
    case Z_BACKSPACE:
    case Z_PAGE_UP: move = {ScrollKeyMove::LargeStep, Z_VERTICAL, -1}; break;
    case Z_PAGE_DOWN:
    case Z_SPACE: move = {ScrollKeyMove::LargeStep, Z_VERTICAL, 1}; break;
    case Z_UP_ARROW: move = {ScrollKeyMove::SmallStep, Z_VERTICAL, -1}; break;
    case Z_DOWN_ARROW: move = {ScrollKeyMove::SmallStep, Z_VERTICAL, 1}; break;
    default: break;
    }
    return move;
}

float ScrollKeyMove::Apply(float value, float min, float max, float smallStep, float largeStep) const
{
    float to = value;
    switch (kind) {
    case None: return value;
    case SmallStep: to = value + sign * smallStep; break;
    case LargeStep: to = value + sign * largeStep; break;
    case ToStart: to = min; break;
    case ToEnd: to = max; break;
    }
    // A step past the end stops there: 90 plus a page of 50 gives 100 when max is 100. If max is
    // below min, the result is min, since std::clamp needs ordered bounds.
    return std::clamp(to, min, std::max(min, max));
}
