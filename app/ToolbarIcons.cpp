/*
 * Draws each picture from filled shapes and lines placed at fixed offsets from an origin.
 * DrawToolbarIcon paints the button face, then its bevel, and then the picture chosen by id, in
 * the colour that ToolbarIconColor derives from id, state and tint. Later shapes cover earlier
 * ones, so the order of the calls matters. DrawPageIcon works alone and uses neither states nor
 * tints.
 */
#include "app/ToolbarIcons.h"

#include "zel/interface/View.h"

namespace {

// Ids without a case of their own, kReloadIcon among them, take the default colour, just as they
// take the default picture in DrawToolbarIcon.
rgb_color Face(int32 iconId)
{
    switch (iconId) {
        case kHomeIcon: return make_color(60, 110, 180);
        case kStopIcon: return make_color(200, 40, 40);
        case kForwardIcon:
        case kBackIcon: return make_color(40, 140, 60);
        case kSearchIcon: return make_color(90, 90, 150);
        default: return make_color(40, 110, 150);
    }
}

// Fills with the view's current high colour, so the caller must set that first.
void Arrow(ZView* view, ZPoint o, bool left)
{
    // A thick arrow 20 wide and 12 high, centred in the 36 by 20 picture.
    float x0 = o.x + 8;
    float x1 = o.x + 28;
    float cy = o.y + 10;
    // The head is 8 long, measured from the tip. With o at (0, 0) a left arrow has its tip at x 8
    // and its head's base at x 16; a right arrow has them at 28 and 20.
    float head = left ? x0 + 8 : x1 - 8;
    ZPoint points[7];
    if (left) {
        points[0] = ZPoint(x0, cy);
        points[1] = ZPoint(head, cy - 6);
        points[2] = ZPoint(head, cy - 3);
        points[3] = ZPoint(x1, cy - 3);
        points[4] = ZPoint(x1, cy + 3);
        points[5] = ZPoint(head, cy + 3);
        points[6] = ZPoint(head, cy + 6);
    } else {
        points[0] = ZPoint(x1, cy);
        points[1] = ZPoint(head, cy - 6);
        points[2] = ZPoint(head, cy - 3);
        points[3] = ZPoint(x0, cy - 3);
        points[4] = ZPoint(x0, cy + 3);
        points[5] = ZPoint(head, cy + 3);
        points[6] = ZPoint(head, cy + 6);
    }
    view->FillPolygon(points, 7);
}

}  // namespace

// Inactive is decided first, so every disabled picture is the same grey whatever its id or tint.
// Otherwise the pulse tint and the pressed tint are applied in turn, and a pressed stop icon given
// a tint other than 1 gets both.
rgb_color ToolbarIconColor(int32 iconId, IconState state, float tint)
{
    if (state == IconState::Inactive)
        return make_color(160, 160, 160);
    rgb_color face = Face(iconId);
    if (iconId == kStopIcon && tint != 1.0f)
        face = tint_color(face, tint);
    if (state == IconState::Down)
        face = tint_color(face, 1.3f);
    return face;
}

void DrawToolbarIcon(ZView* view, int32 iconId, IconState state, ZPoint origin, float tint)
{
    // A ZRect includes its right and bottom edges, hence the - 1: from origin 0 the 36 by 20
    // picture covers 0..35 and 0..19.
    ZRect frame(origin.x, origin.y, origin.x + kToolbarIconWidth - 1, origin.y + kToolbarIconHeight - 1);
    // A raised face up, a sunken one down, flat while inactive.
    view->SetHighColor(state == IconState::Down ? make_color(184, 184, 184) : make_color(216, 216, 216));
    view->FillRect(frame);
    if (state != IconState::Inactive) {
        bool down = state == IconState::Down;
        // Light edges at the top left and dark ones at the bottom right look raised; swapping the
        // two colours makes the face look sunken.
        view->SetHighColor(down ? make_color(120, 120, 120) : make_color(255, 255, 255));
        view->StrokeLine(frame.LeftBottom(), frame.LeftTop());
        view->StrokeLine(frame.LeftTop(), frame.RightTop());
        view->SetHighColor(down ? make_color(255, 255, 255) : make_color(120, 120, 120));
        view->StrokeLine(frame.RightTop(), frame.RightBottom());
        view->StrokeLine(frame.RightBottom(), frame.LeftBottom());
    }
    // A pressed picture moves one pixel right and down while its frame stays in place.
    ZPoint o = state == IconState::Down ? ZPoint(origin.x + 1, origin.y + 1) : origin;
    rgb_color face = ToolbarIconColor(iconId, state, tint);
    view->SetHighColor(face);
    switch (iconId) {
        case kBackIcon: Arrow(view, o, true); break;
        case kForwardIcon: Arrow(view, o, false); break;
        case kStopIcon: {
            // An octagon centred on (18, 10), reaching 7 pixels from there on each side.
            ZPoint points[8] = {ZPoint(o.x + 15, o.y + 3), ZPoint(o.x + 21, o.y + 3), ZPoint(o.x + 25, o.y + 7),
                ZPoint(o.x + 25, o.y + 13), ZPoint(o.x + 21, o.y + 17), ZPoint(o.x + 15, o.y + 17),
                ZPoint(o.x + 11, o.y + 13), ZPoint(o.x + 11, o.y + 7)};
            view->FillPolygon(points, 8);
            view->SetHighColor(255, 255, 255);
            // The white bar shares the octagon's centre: x 14..22 and y 9..11.
            view->FillRect(ZRect(o.x + 14, o.y + 9, o.x + 22, o.y + 11));
            break;
        }
        case kHomeIcon: {
            ZPoint roof[3] = {ZPoint(o.x + 18, o.y + 2), ZPoint(o.x + 27, o.y + 10), ZPoint(o.x + 9, o.y + 10)};
            view->FillPolygon(roof, 3);
            view->FillRect(ZRect(o.x + 11, o.y + 10, o.x + 25, o.y + 17));
            // The door is painted over the house in the grey of an unpressed button's face, so it
            // looks like an opening.
            view->SetHighColor(216, 216, 216);
            view->FillRect(ZRect(o.x + 16, o.y + 12, o.x + 19, o.y + 17));
            break;
        }
        case kSearchIcon: {
            view->SetPenSize(2);
            view->StrokeArc(ZRect(o.x + 11, o.y + 3, o.x + 21, o.y + 13), 0, 360);
            view->StrokeLine(ZPoint(o.x + 20, o.y + 12), ZPoint(o.x + 25, o.y + 17));
            // The pen size stays with the view, so it is put back to 1; otherwise later lines,
            // such as the button's focus mark, would come out thicker.
            view->SetPenSize(1);
            break;
        }
        default: {
            // Reload: three quarters of a circle ending in an arrow head.
            view->SetPenSize(2);
            // The circle has its centre at (18, 10) and radius 6; the arrow head below is laid
            // over its top at (18, 4).
            view->StrokeArc(ZRect(o.x + 12, o.y + 4, o.x + 24, o.y + 16), 90, 270);
            view->SetPenSize(1);
            ZPoint head[3] = {ZPoint(o.x + 16, o.y + 1), ZPoint(o.x + 21, o.y + 4), ZPoint(o.x + 16, o.y + 8)};
            view->FillPolygon(head, 3);
            break;
        }
    }
}

void DrawPageIcon(ZView* view, ZPoint o)
{
    // A sheet with its top right corner folded and three lines of text.
    ZPoint sheet[5] = {ZPoint(o.x + 2, o.y), ZPoint(o.x + 10, o.y), ZPoint(o.x + 14, o.y + 4),
        ZPoint(o.x + 14, o.y + 15), ZPoint(o.x + 2, o.y + 15)};
    view->SetHighColor(255, 255, 255);
    view->FillPolygon(sheet, 5);
    view->SetHighColor(0, 0, 0);
    // The modulo closes the outline by joining the last corner, 4, back to corner 0.
    for (int i = 0; i < 5; i++)
        view->StrokeLine(sheet[i], sheet[(i + 1) % 5]);
    view->StrokeLine(ZPoint(o.x + 10, o.y), ZPoint(o.x + 10, o.y + 4));
    view->StrokeLine(ZPoint(o.x + 10, o.y + 4), ZPoint(o.x + 14, o.y + 4));
    view->SetHighColor(90, 110, 160);
    // The rows lie 7, 9.5 and 12 below the origin, above the sheet's bottom edge at 15.
    for (int row = 0; row < 3; row++)
        view->StrokeLine(ZPoint(o.x + 4, o.y + 7 + row * 2.5f), ZPoint(o.x + 12, o.y + 7 + row * 2.5f));
}
