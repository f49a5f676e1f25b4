/*
 * Maps each interface colour role to a fixed RGB value through one stateless switch, so the result
 * depends on the argument alone.
 */
#include "zel/interface/GraphicsDefs.h"
#include "zel/interface/InterfaceDefs.h"

rgb_color ui_color(color_which which)
{
    switch (which) {
    case Z_PANEL_BACKGROUND_COLOR: return make_color(216, 216, 216);
    case Z_PANEL_TEXT_COLOR: return make_color(0, 0, 0);
    case Z_DOCUMENT_BACKGROUND_COLOR: return make_color(255, 255, 255);
    case Z_DOCUMENT_TEXT_COLOR: return make_color(0, 0, 0);
    case Z_CONTROL_BACKGROUND_COLOR: return make_color(245, 245, 245);
    case Z_CONTROL_TEXT_COLOR: return make_color(0, 0, 0);
    case Z_CONTROL_BORDER_COLOR: return make_color(96, 96, 96);
    case Z_CONTROL_HIGHLIGHT_COLOR: return make_color(102, 152, 203);
    case Z_KEYBOARD_NAVIGATION_COLOR: return make_color(0, 0, 229);
    case Z_SHINE_COLOR: return make_color(255, 255, 255);
    case Z_SHADOW_COLOR: return make_color(0, 0, 0);
    case Z_SCROLL_BAR_THUMB_COLOR: return make_color(232, 232, 232);
    }
    // Reached when `which` matches no case: the caller gets black, which can't be told apart from
    // roles that really are black, such as Z_SHADOW_COLOR.
    return make_color(0, 0, 0);
}
