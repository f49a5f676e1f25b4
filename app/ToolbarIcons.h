#pragma once
// The toolbar's pictures, drawn for this program in code: the six buttons in their up,
// down and inactive states (36 by 20 pixels) and the 16 by 16 page icon of the location
// view. No picture data is kept anywhere.

#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/Rect.h"

class ZView;

enum ToolbarIconId : int32 {
    kHomeIcon = 0,
    kReloadIcon = 1,
    kStopIcon = 2,
    kForwardIcon = 3,
    kBackIcon = 4,
    kSearchIcon = 5,
};

enum class IconState { Up, Down, Inactive };

inline constexpr float kToolbarIconWidth = 36;
inline constexpr float kToolbarIconHeight = 20;

// Any id outside 0..5 draws the reload picture. `tint` darkens the stop sign while it pulses
// (1 leaves it as it is).
void DrawToolbarIcon(ZView* view, int32 iconId, IconState state, ZPoint origin, float tint = 1.0f);
void DrawPageIcon(ZView* view, ZPoint origin);
// The colour the picture's main part takes in that state, for tests.
rgb_color ToolbarIconColor(int32 iconId, IconState state, float tint = 1.0f);
