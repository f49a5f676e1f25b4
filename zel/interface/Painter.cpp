/*
 * Draws shapes, text and bitmaps on a cairo surface, clipped to a region and with the drawing mode
 * and colours of a DrawState. View coordinates are moved by the offset and floored to whole
 * pixels, and a Box includes both its edge pixels. Shape methods save the cairo state, build a
 * path and pass it to FillPath, which clips to it, paints by mode, restores and records the
 * touched area. Text and bitmaps go through masks and patterns instead, with their own handling of
 * the modes.
 */
#include "zel/interface/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "zel/interface/Bitmap.h"
#include "zel/interface/Utf8Reader.h"

namespace {

// Within 2^28 either way, differences of two coordinates plus one still fit in an int32.
constexpr double kCoordinateLimit = double(1 << 28);
// Wide pens have their centre line nudged off the pixel grid, so that a band edge never
// falls exactly on a pixel centre: even widths grow toward the right and the bottom.
constexpr double kNudge = 1.0 / 256;

// The value is clamped before the cast, since converting an out-of-range double to an int is
// undefined; NaN becomes 0. Flooring keeps pixels equally wide across zero: -0.5 gives -1, not 0.
int32 ClampedFloor(double value)
{
    if (std::isnan(value))
        return 0;
    return int32(std::floor(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

bool IsSolid(const pattern& fill, uint8 bits)
{
    return std::all_of(std::begin(fill.data), std::end(fill.data), [bits](uint8 row) { return row == bits; });
}

// Each branch writes the lead byte and then six bits per following byte. U+20AC takes the third
// branch and becomes e2 82 ac.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// Well-formed UTF-8 with one replacement character for each byte the font kit would also
// count as one, so glyphs and measured advances correspond one to one.
std::string CleanUtf8(const char* text, int32 length)
{
    std::string clean;
    Utf8Reader reader(text, length);
    char32_t character;
    while (reader.Next(character))
        AppendUtf8(clean, character);
    return clean;
}

// An A8 copy of the mask in which every pixel at or above the threshold is fully set.
cairo_surface_t* Threshold(cairo_surface_t* mask, uint8 threshold)
{
    int32 width = cairo_image_surface_get_width(mask);
    int32 height = cairo_image_surface_get_height(mask);
    cairo_surface_t* binary = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    // Cairo requires a flush before its pixel memory is accessed directly, and a mark_dirty after
    // it has been written.
    cairo_surface_flush(mask);
    cairo_surface_flush(binary);
    const uint8* in = cairo_image_surface_get_data(mask);
    uint8* out = cairo_image_surface_get_data(binary);
    // Rows are addressed by stride, as cairo may pad them beyond the width, and the two surfaces
    // are not assumed to agree.
    int32 inStride = cairo_image_surface_get_stride(mask);
    int32 outStride = cairo_image_surface_get_stride(binary);
    if (in == nullptr || out == nullptr)
        return binary;
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            out[y * outStride + x] = in[y * inStride + x] >= threshold ? 255 : 0;
    }
    cairo_surface_mark_dirty(binary);
    return binary;
}

// The bytes are compared in blue, green, red order; the fourth byte plays no part.
bool IsTransparentPixel(const uint8* pixel)
{
    return pixel[0] == Z_TRANSPARENT_32_BIT.blue && pixel[1] == Z_TRANSPARENT_32_BIT.green &&
           pixel[2] == Z_TRANSPARENT_32_BIT.red;
}

// A surface to paint the bitmap from in which transparent pixels have alpha 0: a 32-bit
// bitmap's own surface unless it holds the transparent colour, else a copy.
cairo_surface_t* SourceWithTransparency(const ZBitmap& bitmap)
{
    if (bitmap.ColorSpace() != Z_RGB32)
        return bitmap.CreateCairoSource();
    // The search stops at the first transparent pixel, so a bitmap without one needs no copy.
    const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
    int32 width = bitmap.Bounds().IntegerWidth() + 1;
    int32 height = bitmap.Bounds().IntegerHeight() + 1;
    bool found = false;
    for (int32 y = 0; y < height && !found; y++) {
        // The row offset is computed in 64 bits so that a large bitmap does not overflow it.
        for (int32 x = 0; x < width && !found; x++)
            found = IsTransparentPixel(bits + int64(y) * bitmap.BytesPerRow() + x * 4);
    }
    // An extra reference is taken because the caller destroys whatever it is given, whether shared
    // or copied.
    if (!found)
        return cairo_surface_reference(bitmap.CairoSurface());
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS)
        return copy;
    cairo_surface_flush(copy);
    uint8* out = cairo_image_surface_get_data(copy);
    int32 stride = cairo_image_surface_get_stride(copy);
    for (int32 y = 0; y < height; y++) {
        const uint8* in = bits + int64(y) * bitmap.BytesPerRow();
        uint32* row = reinterpret_cast<uint32*>(out + int64(y) * stride);
        // A transparent pixel becomes all zero and the others get full alpha. With only these two
        // alphas, the colours already satisfy cairo's premultiplied format.
        for (int32 x = 0; x < width; x++, in += 4)
            row[x] = IsTransparentPixel(in) ? 0 : (0xff000000u | uint32(in[2]) << 16 | uint32(in[1]) << 8 | in[0]);
    }
    cairo_surface_mark_dirty(copy);
    return copy;
}

}  // namespace

Painter::Painter(cairo_surface_t* surface, ZPoint offset, const ZRegion& clip, const DrawState& state)
    : mOffset(offset), mClipFrame(clip.Frame()), mState(state)
{
    mCairo = cairo_create(surface);
    // Without anti-aliasing a pixel is either painted or not, which the shape methods count on
    // when they place edges relative to pixel centres.
    cairo_set_antialias(mCairo, CAIRO_ANTIALIAS_NONE);
    for (int32 i = 0; i < clip.CountRects(); i++) {
        ZRect r = clip.RectAt(i);
        // Rectangles include their right and bottom pixels: left 0 and right 9 have Width() 9 but
        // cover 10 pixels, hence the + 1. A region without rectangles leaves an empty path, and
        // clipping to that hides all drawing.
        cairo_rectangle(mCairo, r.left, r.top, r.Width() + 1, r.Height() + 1);
    }
    cairo_clip(mCairo);
}

Painter::~Painter()
{
    cairo_destroy(mCairo);
}

int32 Painter::DeviceX(float x) const
{
    return ClampedFloor(double(x) + mOffset.x);
}

int32 Painter::DeviceY(float y) const
{
    return ClampedFloor(double(y) + mOffset.y);
}

// Each edge is floored after the offset is added: with offset 0.5, a left of 1.6 becomes 2. An
// invalid rectangle gives false, and callers then draw nothing.
bool Painter::ToDevice(const ZRect& rect, Box* box) const
{
    if (!rect.IsValid())
        return false;
    *box = Box{DeviceX(rect.left), DeviceY(rect.top), DeviceX(rect.right), DeviceY(rect.bottom)};
    return box->left <= box->right && box->top <= box->bottom;
}

void Painter::Touch(const Box& box)
{
    // Cutting to the clip frame keeps the record from growing over areas where nothing could show.
    // An invalid mTouched stands for nothing touched so far.
    ZRect area = ZRect(box.left, box.top, box.right, box.bottom) & mClipFrame;
    if (!area.IsValid())
        return;
    mTouched = mTouched.IsValid() ? (mTouched | area) : area;
}

void Painter::SetColor(const rgb_color& color, bool withAlpha)
{
    cairo_set_source_rgba(mCairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          withAlpha ? color.alpha / 255.0 : 1.0);
}

// Paints the current source colour where the pattern has set bits, so the caller sets the colour
// first. A fully set pattern skips building the mask.
void Painter::PaintPattern(const pattern& fill)
{
    if (IsSolid(fill, 0xff)) {
        cairo_paint(mCairo);
        return;
    }
    cairo_surface_t* bits = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
    cairo_surface_flush(bits);
    uint8* data = cairo_image_surface_get_data(bits);
    int32 stride = cairo_image_surface_get_stride(bits);
    for (int32 y = 0; data != nullptr && y < 8; y++) {
        // The highest bit of a row is its leftmost pixel: 0x80 sets only x = 0.
        for (int32 x = 0; x < 8; x++)
            data[y * stride + x] = (fill.data[y] >> (7 - x)) & 1 ? 255 : 0;
    }
    cairo_surface_mark_dirty(bits);
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(bits);
    cairo_pattern_set_extend(mask, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);
    // Patterns line up with the view's own origin.
    cairo_matrix_t matrix;
    // A pattern matrix maps drawing space to pattern space, so the offset is subtracted: the pixel
    // at the view's origin reads bit (0, 0), and scrolling moves the pattern with the content.
    cairo_matrix_init_translate(&matrix, -std::floor(mOffset.x), -std::floor(mOffset.y));
    cairo_pattern_set_matrix(mask, &matrix);
    cairo_mask(mCairo, mask);
    cairo_pattern_destroy(mask);
    cairo_surface_destroy(bits);
}

// Fills the current clip according to the mode. The operator and colour it sets are left in place,
// so callers must wrap it in a save and restore.
void Painter::PaintClipped(const pattern& fill)
{
    bool solidLow = IsSolid(fill, 0x00);
    switch (mState.mode) {
    case Z_OP_COPY:
        // Copy lays the low colour under everything and the high colour over the set bits. A solid
        // pattern needs just one of the two layers.
        if (!IsSolid(fill, 0xff)) {
            SetColor(mState.low, false);
            cairo_paint(mCairo);
        }
        if (!solidLow) {
            SetColor(mState.high, false);
            PaintPattern(fill);
        }
        break;
    case Z_OP_ERASE:
        if (!solidLow) {
            SetColor(mState.low, false);
            PaintPattern(fill);
        }
        break;
    case Z_OP_INVERT:
        if (!solidLow) {
            // The difference with white turns each channel into 255 minus itself, so 0x30 becomes
            // 0xcf and a second pass brings it back.
            cairo_set_operator(mCairo, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(mCairo, 1, 1, 1);
            PaintPattern(fill);
        }
        break;
    case Z_OP_ALPHA:
    case Z_OP_OVER:
        if (!solidLow) {
            // Clear bits leave the background as it is. Only alpha mode uses the high colour's own
            // alpha; over mode paints it opaque.
            SetColor(mState.high, mState.mode == Z_OP_ALPHA);
            PaintPattern(fill);
        }
        break;
    }
}

// Clips to the path built since the caller's cairo_save, paints and restores.
void Painter::FillPath(const pattern& fill, const Box& bounds)
{
    // Clipping also empties the path, so the next shape starts afresh. An empty path clips
    // everything away and nothing is painted. The restore undoes the clip, the operator and any
    // fill rule set while building.
    cairo_clip(mCairo);
    PaintClipped(fill);
    cairo_restore(mCairo);
    Touch(bounds);
}

// Steps of a line outside the clip walked rather than skipped.
constexpr int64 kLongestWalk = 4096;

// Only pixels inside the clip can show, so a line costs what the clip holds, whatever its
// length: a straight line is one rectangle cut to the clip, and a slanted one adds
// rectangles only inside it and stops once it has passed it.
void Painter::AddThinLinePath(int32 x0, int32 y0, int32 x1, int32 y1)
{
    if (!mClipFrame.IsValid())
        return;
    int32 clipLeft = ClampedFloor(mClipFrame.left), clipTop = ClampedFloor(mClipFrame.top);
    int32 clipRight = ClampedFloor(mClipFrame.right), clipBottom = ClampedFloor(mClipFrame.bottom);
    if (x0 == x1 || y0 == y1) {
        // Both end pixels belong to the line, so the ends are sorted first and then cut to the
        // clip.
        int32 left = std::max(std::min(x0, x1), clipLeft), right = std::min(std::max(x0, x1), clipRight);
        int32 top = std::max(std::min(y0, y1), clipTop), bottom = std::min(std::max(y0, y1), clipBottom);
        if (left <= right && top <= bottom)
            cairo_rectangle(mCairo, left, top, double(right) - left + 1, double(bottom) - top + 1);
        return;
    }
    int64 dx = std::abs(int64(x1) - x0);
    // dy is kept negative, so one error term serves all slopes and directions: an x step adds dy,
    // a y step adds dx. From (0, 0) to (4, 2) the walk yields rows of 1, 2 and 2 pixels, or three
    // rectangles.
    int64 dy = -std::abs(int64(y1) - y0);
    int32 stepX = x0 < x1 ? 1 : -1;
    int32 stepY = y0 < y1 ? 1 : -1;
    int64 error = dx + dy;
    // Far outside the clip, the line starts again just before it: the steps in between
    // would show nothing. The error term follows from the steps skipped on each axis.
    bool xMajor = dx >= -dy;
    // Steps from the start to the near edge of the clip on each axis; zero or negative when the
    // start is at or past that edge.
    int64 toClipX = stepX > 0 ? int64(clipLeft) - x0 : int64(x0) - clipRight;
    int64 toClipY = stepY > 0 ? int64(clipTop) - y0 : int64(y0) - clipBottom;
    int64 major = xMajor ? dx : -dy, minor = xMajor ? -dy : dx;
    int64 alongMajor = xMajor ? toClipX : toClipY;
    int64 alongMinor = xMajor ? toClipY : toClipX;
    // The minor distance is converted to major steps, and the farther of the two decides, since
    // both axes must reach the clip. Two steps are held back for rounding. The wide type keeps the
    // product from overflowing.
    int64 skip = std::max(alongMajor, minor > 0 ? int64(__int128(alongMinor) * major / minor) : alongMajor) - 2;
    // At least the final step is still walked, so the loop meets its end point.
    skip = std::min(skip, major - 1);
    if (skip > kLongestWalk) {
        // Rounds to the nearest minor step, as the walk would: skipping 6000 of 10000 major steps
        // with 2500 minor ones skips 1500.
        int64 minorSkip = int64((__int128(skip) * minor * 2 + major) / (2 * major));
        int64 stepsX = xMajor ? skip : minorSkip, stepsY = xMajor ? minorSkip : skip;
        x0 = int32(x0 + stepX * stepsX);
        y0 = int32(y0 + stepY * stepsY);
        // The same error value that walking these steps would have left, so the pixels that follow
        // do not shift.
        error = dx + dy + stepsX * dy + stepsY * dx;
    }
    int32 runStart = x0;
    for (;;) {
        bool last = x0 == x1 && y0 == y1;
        // Both tests use the error from before the step, so one turn can move on x, on y or
        // diagonally.
        int64 doubled = 2 * error;
        int32 nextX = x0, nextY = y0;
        if (!last) {
            if (doubled >= dy) {
                error += dy;
                nextX += stepX;
            }
            if (doubled <= dx) {
                error += dx;
                nextY += stepY;
            }
        }
        // Pixels of one row that follow each other become one rectangle.
        if (last || nextY != y0) {
            // A run may go leftward, so its ends are sorted before being cut to the clip.
            int32 left = std::max(std::min(runStart, x0), clipLeft);
            int32 right = std::min(std::max(runStart, x0), clipRight);
            if (y0 >= clipTop && y0 <= clipBottom && left <= right)
                cairo_rectangle(mCairo, left, y0, double(right) - left + 1, 1);
            // The next run begins at the stepped position, even when the finished row lay outside
            // the clip and added nothing.
            runStart = nextX;
            // Rows and columns only move on: past the clip, nothing more shows.
            if ((stepY > 0 ? nextY > clipBottom : nextY < clipTop) || (stepX > 0 ? nextX > clipRight : nextX < clipLeft))
                break;
        }
        if (last)
            break;
        x0 = nextX;
        y0 = nextY;
    }
}

void Painter::AddLinePath(ZPoint from, ZPoint to)
{
    int32 x0 = DeviceX(from.x), y0 = DeviceY(from.y), x1 = DeviceX(to.x), y1 = DeviceY(to.y);
    if (IsThin()) {
        AddThinLinePath(x0, y0, x1, y1);
        return;
    }
    // A wide line is the band of the pen's width around the line between the two pixel
    // centres, reaching half a pixel past each end so that both end pixels are drawn.
    double half = mState.penSize / 2;
    // Adding 0.5 moves from a pixel's corner to its centre. With a pen of 2 on row 10, the nudged
    // band reaches from about 9.504 to 11.504 and so holds the centres of rows 10 and 11.
    double cx0 = x0 + 0.5 + kNudge, cy0 = y0 + 0.5 + kNudge, cx1 = x1 + 0.5 + kNudge, cy1 = y1 + 0.5 + kNudge;
    double dx = cx1 - cx0, dy = cy1 - cy0;
    double length = std::hypot(dx, dy);
    // A line within one pixel has no direction to divide by, so it becomes a square of the pen's
    // size.
    if (length == 0) {
        cairo_rectangle(mCairo, cx0 - half, cy0 - half, 2 * half, 2 * half);
        return;
    }
    // (ux, uy) is half a pixel along the line and (nx, ny) half the pen's width across it; the
    // four corners combine the two.
    double ux = dx / length * 0.5, uy = dy / length * 0.5;
    double nx = -dy / length * half, ny = dx / length * half;
    cairo_move_to(mCairo, cx0 - ux + nx, cy0 - uy + ny);
    cairo_line_to(mCairo, cx1 + ux + nx, cy1 + uy + ny);
    cairo_line_to(mCairo, cx1 + ux - nx, cy1 + uy - ny);
    cairo_line_to(mCairo, cx0 - ux - nx, cy0 - uy - ny);
    cairo_close_path(mCairo);
}

void Painter::StrokeLine(ZPoint from, ZPoint to, const pattern& fill)
{
    // Widens the recorded area by half the pen, rounded up: a pen of 3 adds 2 pixels on each side.
    int32 grow = IsThin() ? 0 : int32(std::ceil(mState.penSize / 2));
    Box bounds{std::min(DeviceX(from.x), DeviceX(to.x)) - grow, std::min(DeviceY(from.y), DeviceY(to.y)) - grow,
               std::max(DeviceX(from.x), DeviceX(to.x)) + grow, std::max(DeviceY(from.y), DeviceY(to.y)) + grow};
    cairo_save(mCairo);
    AddLinePath(from, to);
    FillPath(fill, bounds);
}

void Painter::FillRect(const ZRect& rect, const pattern& fill)
{
    Box box;
    if (!ToDevice(rect, &box))
        return;
    cairo_save(mCairo);
    // The + 1 makes a rectangle with equal left and right edges one pixel wide rather than empty.
    cairo_rectangle(mCairo, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
    FillPath(fill, box);
}

void Painter::FillRegion(const ZRegion& region, const pattern& fill)
{
    ZRect frame = region.Frame();
    Box bounds;
    if (!ToDevice(frame, &bounds))
        return;
    cairo_save(mCairo);
    // All rectangles join one path, so the region is painted in a single pass; its frame serves as
    // the touched area.
    for (int32 i = 0; i < region.CountRects(); i++) {
        Box box;
        if (ToDevice(region.RectAt(i), &box))
            cairo_rectangle(mCairo, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
    }
    FillPath(fill, bounds);
}

void Painter::AddEllipsePath(double left, double top, double right, double bottom)
{
    double rx = (right - left) / 2, ry = (bottom - top) / 2;
    // A zero scale would put the cairo context into an error state, so a flat ellipse adds
    // nothing.
    if (rx <= 0 || ry <= 0)
        return;
    // The unit circle is stretched by a temporary transform. Restoring removes the transform but
    // not the path, which cairo does not save with its state.
    cairo_save(mCairo);
    cairo_translate(mCairo, left + rx, top + ry);
    cairo_scale(mCairo, rx, ry);
    // Without a new sub-path, cairo would join the arc to the current point with a line, such as
    // from the outer to the inner ellipse of a ring.
    cairo_new_sub_path(mCairo);
    cairo_arc(mCairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(mCairo);
    cairo_restore(mCairo);
}

// The band of the pen's width centred on the line through the edge pixels' centres.
void Painter::AddRingPath(const Box& box, bool elliptic)
{
    // A thin ring runs exactly along pixel edges: for a box from 0 to 9 the outer edge is 0 to 10
    // and the inner one 1 to 9, leaving a border one pixel wide.
    double half = IsThin() ? 0.5 : mState.penSize / 2;
    double nudge = IsThin() ? 0 : kNudge;
    double l = box.left + 0.5 + nudge, t = box.top + 0.5 + nudge, r = box.right + 0.5 + nudge,
           b = box.bottom + 0.5 + nudge;
    double outer[4] = {l - half, t - half, r + half, b + half};
    double inner[4] = {l + half, t + half, r - half, b - half};
    // With the even-odd rule the inner shape cuts a hole in the outer one. The rule lasts until
    // the restore in FillPath.
    cairo_set_fill_rule(mCairo, CAIRO_FILL_RULE_EVEN_ODD);
    // A pen wider than the shape leaves no hole: a box from 10 to 12 with a pen of 4 has its inner
    // edges crossed and is filled solid.
    bool hasInner = inner[0] < inner[2] && inner[1] < inner[3];
    if (elliptic) {
        AddEllipsePath(outer[0], outer[1], outer[2], outer[3]);
        if (hasInner)
            AddEllipsePath(inner[0], inner[1], inner[2], inner[3]);
        return;
    }
    cairo_rectangle(mCairo, outer[0], outer[1], outer[2] - outer[0], outer[3] - outer[1]);
    if (hasInner)
        cairo_rectangle(mCairo, inner[0], inner[1], inner[2] - inner[0], inner[3] - inner[1]);
}

void Painter::StrokeRect(const ZRect& rect, const pattern& fill)
{
    Box box;
    if (!ToDevice(rect, &box))
        return;
    int32 grow = IsThin() ? 0 : int32(std::ceil(mState.penSize / 2));
    cairo_save(mCairo);
    AddRingPath(box, false);
    FillPath(fill, Box{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow});
}

void Painter::FillEllipse(const ZRect& rect, const pattern& fill)
{
    Box box;
    if (!ToDevice(rect, &box))
        return;
    cairo_save(mCairo);
    // A filled ellipse touches the outer edges of the box's pixels, hence right + 1 and bottom +
    // 1.
    AddEllipsePath(box.left, box.top, box.right + 1, box.bottom + 1);
    FillPath(fill, box);
}

void Painter::StrokeEllipse(const ZRect& rect, const pattern& fill)
{
    // A span of 360 skips the wedge clip, leaving the complete ring.
    StrokeArc(rect, 0, 360, fill);
}

// Limits later painting to a pie slice. It must run after the caller's save and before the shape's
// path is built, because it clears the path; FillPath's clip then intersects with this one.
void Painter::ClipToWedge(const Box& box, float start, float span)
{
    if (std::fabs(span) >= 360)
        return;
    double cx = (box.left + box.right + 1) / 2.0, cy = (box.top + box.bottom + 1) / 2.0;
    // The slice reaches well beyond the box, so its straight outer edges do not cut into the
    // shape.
    double radius = 2.0 * (box.right - box.left + box.bottom - box.top + 4);
    // Steps of at most 10 degrees: a span of 95 gives 10 steps of 9.5.
    int32 steps = std::max(1, int32(std::ceil(std::fabs(span) / 10)));
    cairo_new_path(mCairo);
    cairo_move_to(mCairo, cx, cy);
    for (int32 i = 0; i <= steps; i++) {
        double angle = (start + span * i / steps) * M_PI / 180;
        // Angles start at the right and run counterclockwise; the sine is subtracted because y
        // grows downward. A negative span runs clockwise.
        cairo_line_to(mCairo, cx + radius * std::cos(angle), cy - radius * std::sin(angle));
    }
    cairo_close_path(mCairo);
    cairo_clip(mCairo);
}

void Painter::StrokeArc(const ZRect& rect, float start, float span, const pattern& fill)
{
    Box box;
    // NaN is turned away here, as it would pass the 360 test in ClipToWedge and reach a cast to
    // int.
    if (!ToDevice(rect, &box) || span == 0 || std::isnan(start) || std::isnan(span))
        return;
    int32 grow = IsThin() ? 0 : int32(std::ceil(mState.penSize / 2));
    cairo_save(mCairo);
    ClipToWedge(box, start, span);
    AddRingPath(box, true);
    FillPath(fill, Box{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow});
}

void Painter::FillArc(const ZRect& rect, float start, float span, const pattern& fill)
{
    Box box;
    if (!ToDevice(rect, &box) || span == 0 || std::isnan(start) || std::isnan(span))
        return;
    cairo_save(mCairo);
    ClipToWedge(box, start, span);
    // The wedge and the filled ellipse meet in the clip, giving a slice with its point at the
    // centre.
    AddEllipsePath(box.left, box.top, box.right + 1, box.bottom + 1);
    FillPath(fill, box);
}

void Painter::StrokePolygon(const std::vector<ZPoint>& points, bool closed, const pattern& fill)
{
    if (points.empty())
        return;
    int32 grow = IsThin() ? 0 : int32(std::ceil(mState.penSize / 2));
    Box bounds{DeviceX(points[0].x), DeviceY(points[0].y), DeviceX(points[0].x), DeviceY(points[0].y)};
    for (const ZPoint& p : points) {
        bounds = Box{std::min(bounds.left, DeviceX(p.x)), std::min(bounds.top, DeviceY(p.y)),
                     std::max(bounds.right, DeviceX(p.x)), std::max(bounds.bottom, DeviceY(p.y))};
    }
    cairo_save(mCairo);
    // Overlapping segments must not cancel each other out.
    cairo_set_fill_rule(mCairo, CAIRO_FILL_RULE_WINDING);
    // Four points give four segments when closed, the last one returning to the first point, and
    // three when open.
    size_t segments = closed ? points.size() : points.size() - 1;
    // An open polygon of one point has no segments, so the point is drawn as a line onto itself.
    if (points.size() == 1)
        AddLinePath(points[0], points[0]);
    for (size_t i = 0; i < segments; i++)
        AddLinePath(points[i], points[(i + 1) % points.size()]);
    FillPath(fill, Box{bounds.left - grow, bounds.top - grow, bounds.right + grow, bounds.bottom + grow});
}

void Painter::FillPolygon(const std::vector<ZPoint>& points, const pattern& fill)
{
    if (points.size() < 3)
        return;
    Box bounds{DeviceX(points[0].x), DeviceY(points[0].y), DeviceX(points[0].x), DeviceY(points[0].y)};
    cairo_save(mCairo);
    for (const ZPoint& p : points) {
        int32 x = DeviceX(p.x), y = DeviceY(p.y);
        bounds = Box{std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                     std::max(bounds.bottom, y)};
        // Corners sit at pixel centres. The first cairo_line_to acts as a move because the path is
        // empty at this point.
        cairo_line_to(mCairo, x + 0.5, y + 0.5);
    }
    cairo_close_path(mCairo);
    FillPath(fill, bounds);
}

// Returns the width of the text even when nothing shows, be it for want of a font face or because
// the text lies outside the clip. Missing or empty text gives 0.
float Painter::DrawString(const char* text, int32 length, ZPoint where, const ZFont& font)
{
    if (text == nullptr || length <= 0)
        return 0;
    std::vector<float> advances = font.GetEscapements(text, length);
    float width = std::accumulate(advances.begin(), advances.end(), 0.0f);
    cairo_font_face_t* face = font.CairoFontFace();
    std::string clean = CleanUtf8(text, length);
    if (face == nullptr || clean.empty())
        return width;

    cairo_matrix_t fontMatrix, identity;
    cairo_matrix_init_scale(&fontMatrix, font.Size(), font.Size());
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Keeps cairo from rounding glyph metrics to whole pixels.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);

    // The baseline runs along the bottom edge of the row the point lies in.
    double x = double(where.x) + mOffset.x;
    double y = DeviceY(where.y) + 1;
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    if (cairo_scaled_font_text_to_glyphs(scaled, x, y, clean.data(), int(clean.size()), &glyphs, &glyphCount,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        glyphCount > 0) {
        // Glyphs are moved to the font's own advances so that drawn text matches its measured
        // width. If the counts differ there is no one-to-one match, and cairo's positions stay.
        if (size_t(glyphCount) == advances.size()) {
            for (int i = 0; i < glyphCount; i++) {
                glyphs[i].x = x;
                x += advances[size_t(i)];
            }
        }
        cairo_text_extents_t ink;
        cairo_scaled_font_glyph_extents(scaled, glyphs, glyphCount, &ink);
        // Ink extents are relative to the first glyph's origin. One pixel is added around them for
        // partly covered edges.
        Box box{ClampedFloor(glyphs[0].x + ink.x_bearing) - 1, ClampedFloor(glyphs[0].y + ink.y_bearing) - 1,
                ClampedFloor(glyphs[0].x + ink.x_bearing + ink.width) + 1,
                ClampedFloor(glyphs[0].y + ink.y_bearing + ink.height) + 1};
        // Cutting to the clip frame first keeps the mask small, however long the text is.
        ZRect visible = ZRect(box.left, box.top, box.right, box.bottom) & mClipFrame;
        if (visible.IsValid()) {
            box = Box{int32(visible.left), int32(visible.top), int32(visible.right), int32(visible.bottom)};
            cairo_surface_t* mask =
                cairo_image_surface_create(CAIRO_FORMAT_A8, box.right - box.left + 1, box.bottom - box.top + 1);
            cairo_t* maskCairo = cairo_create(mask);
            // Shifts the box's corner to the mask's pixel (0, 0). The mask is drawn with grey
            // anti-aliasing even though the main context has it off.
            cairo_translate(maskCairo, -box.left, -box.top);
            cairo_set_scaled_font(maskCairo, scaled);
            cairo_show_glyphs(maskCairo, glyphs, glyphCount);
            cairo_destroy(maskCairo);
            PaintTextMask(mask, box);
            cairo_surface_destroy(mask);
            Touch(box);
        }
    }
    cairo_glyph_free(glyphs);
    cairo_scaled_font_destroy(scaled);
    return width;
}

// Copy mode lays anti-aliased text over the low colour, as if the background were the low
// colour; invert mode inverts the pixels the glyphs mostly cover.
void Painter::PaintTextMask(cairo_surface_t* mask, const Box& box)
{
    cairo_save(mCairo);
    switch (mState.mode) {
    case Z_OP_COPY: {
        // A threshold of 1 takes each pixel the glyphs touch at all. These get the low colour in
        // full, and the high colour is then blended over by coverage, so nothing of the old
        // background shows through the edges.
        cairo_surface_t* binary = Threshold(mask, 1);
        SetColor(mState.low, false);
        cairo_mask_surface(mCairo, binary, box.left, box.top);
        cairo_surface_destroy(binary);
        SetColor(mState.high, false);
        cairo_mask_surface(mCairo, mask, box.left, box.top);
        break;
    }
    case Z_OP_INVERT: {
        // From 128 up means covered by about half or more. Inverting by partial coverage would
        // blend edges toward grey, and a second drawing would not restore them.
        cairo_surface_t* binary = Threshold(mask, 128);
        cairo_set_operator(mCairo, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(mCairo, 1, 1, 1);
        cairo_mask_surface(mCairo, binary, box.left, box.top);
        cairo_surface_destroy(binary);
        break;
    }
    case Z_OP_ERASE:
        SetColor(mState.low, false);
        cairo_mask_surface(mCairo, mask, box.left, box.top);
        break;
    case Z_OP_ALPHA:
    case Z_OP_OVER:
        SetColor(mState.high, mState.mode == Z_OP_ALPHA);
        cairo_mask_surface(mCairo, mask, box.left, box.top);
        break;
    }
    cairo_restore(mCairo);
}

void Painter::DrawBitmap(const ZBitmap& bitmap, const ZRect& source, const ZRect& destination)
{
    if (!bitmap.IsValid() || !source.IsValid())
        return;
    ZRect bounds = bitmap.Bounds();
    // The source is floored to whole pixels and cut to the bitmap. The destination is not cut with
    // it, so the part that remains is stretched over the full target.
    ZRect clamped = ZRect(std::floor(source.left), std::floor(source.top), std::floor(source.right),
                          std::floor(source.bottom)) &
                    bounds;
    Box target;
    if (!clamped.IsValid() || !ToDevice(destination, &target))
        return;
    cairo_surface_t* image = SourceWithTransparency(bitmap);
    if (image == nullptr || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        // Destroying a null surface does nothing in cairo, so both failures share this path.
        cairo_surface_destroy(image);
        return;
    }
    // Both sizes count pixels: 10 source pixels on 20 target pixels give a scale of 2.
    double scaleX = double(target.right - target.left + 1) / (clamped.Width() + 1);
    double scaleY = double(target.bottom - target.top + 1) / (clamped.Height() + 1);
    cairo_pattern_t* picture = cairo_pattern_create_for_surface(image);
    cairo_pattern_set_filter(picture, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(picture, CAIRO_EXTEND_PAD);
    cairo_matrix_t matrix;
    // The matrix leads from the target back to the bitmap, and the call made last applies first.
    // With the target at 100, scale 2 and the source starting at 5, x = 104 becomes 4, then 2,
    // then 7.
    cairo_matrix_init_translate(&matrix, clamped.left - bounds.left, clamped.top - bounds.top);
    cairo_matrix_scale(&matrix, 1 / scaleX, 1 / scaleY);
    cairo_matrix_translate(&matrix, -target.left, -target.top);
    cairo_pattern_set_matrix(picture, &matrix);

    cairo_save(mCairo);
    cairo_rectangle(mCairo, target.left, target.top, target.right - target.left + 1, target.bottom - target.top + 1);
    cairo_clip(mCairo);
    bool hasAlpha = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32;
    switch (mState.mode) {
    case Z_OP_INVERT:
        cairo_set_operator(mCairo, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(mCairo, 1, 1, 1);
        // The bitmap acts as a stencil here and in erase mode: only its alpha counts, not its
        // colours.
        cairo_mask(mCairo, picture);
        break;
    case Z_OP_ERASE:
        SetColor(mState.low, false);
        cairo_mask(mCairo, picture);
        break;
    case Z_OP_COPY:
        // Copying puts the low colour where the bitmap is transparent.
        if (hasAlpha) {
            SetColor(mState.low, false);
            cairo_paint(mCairo);
        }
        [[fallthrough]];
    default:
        // Alpha and over modes arrive here directly and draw alike, with the bitmap's own alpha
        // deciding what shows through.
        cairo_set_source(mCairo, picture);
        cairo_paint(mCairo);
        break;
    }
    cairo_restore(mCairo);
    cairo_pattern_destroy(picture);
    cairo_surface_destroy(image);
    Touch(target);
}
