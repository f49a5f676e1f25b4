#pragma once
// Everything layout and drawing do to a screen, a printer or a text grid goes through a
// drawing port: text is measured and drawn, lines, rectangles, ovals and pixel buffers are
// drawn. Rectangles exclude their right and bottom edges here; a port that draws on the
// platform converts them. Colours are 0xRRGGBB.
//
// A port that overrides one of the three-component SetColor or SetBackColor forms hides the
// one-value forms in its own scope; it adds `using DrawPort::SetColor;` (and SetBackColor).

#include <atomic>
#include "html/Style.h"
#include "zel/support/Rect.h"
#include "zel/support/SupportDefs.h"

class Pixels;
class ZRegion;

// Whether DrawText paints the background behind the text (it must not over a background
// image).
enum class TextBackground { Painted, Transparent };
// A horizontal rule without shade is a flat bar in the current colour, otherwise a bevel.
enum class RuleShading { Bevelled, Flat };
// Opaque copies pixels as they are; Masked leaves transparent pixels undrawn.
enum class PixelTransfer { Masked, Opaque };
// Synchronous returns only when the drawing is done.
enum class DrawCompletion { Asynchronous, Synchronous };

class DrawPort {
public:
    DrawPort() = default;
    DrawPort(const DrawPort&) = delete;
    DrawPort& operator=(const DrawPort&) = delete;
    virtual ~DrawPort();

    // The five page colours.
    virtual void SetColors(int32 text, int32 background, int32 link, int32 visited, int32 active);
    virtual void DrawRule(const ZRect& rect, RuleShading shading);
    // Starts a drawing pass clipped to the rectangle; null keeps the previous clip.
    virtual void BeginDrawing(const ZRect* clip);
    virtual void EndDrawing();
    // The drawing colour, and the colour behind text.
    virtual void SetColor(int16 red, int16 green, int16 blue);
    virtual void SetBackColor(int16 red, int16 green, int16 blue);
    // The background colour given to SetColors.
    virtual int32 GetBackColor();
    // Selects the font for the style and sets the ascent and descent.
    virtual void SetStyle(const Style& style) = 0;
    // Width in pixels of UTF-8 text in the current style.
    virtual float TextWidth(const char* text, int32 bytes) = 0;
    // Draws text whose glyph box has its left top at (x, y) and the given width.
    virtual void DrawText(float x, float y, const char* text, int32 bytes, float width,
        TextBackground background) = 0;
    virtual float GetFontAscent();
    virtual float GetFontDescent();
    // The height layout adds for an empty line.
    virtual float BlankLineHeight();
    virtual void MoveTo(float x, float y);
    // A line from the pen to (x, y) in the current colour.
    virtual void LineTo(float x, float y);
    virtual void PenSize(float width, float height);
    // Draws the source part of a buffer scaled to the destination.
    virtual void DrawPixels(Pixels* pixels, const ZRect& source, const ZRect& destination,
        PixelTransfer transfer, DrawCompletion completion);
    virtual void InvertRgn(const ZRegion& region);
    // Fills with the background colour.
    virtual void EraseRect(const ZRect& rect);
    virtual void FrameRect(const ZRect& rect);
    virtual void PaintRect(const ZRect& rect);
    virtual void InvertRect(const ZRect& rect);
    virtual void FrameOval(const ZRect& rect);
    // The port's own background becomes transparent.
    virtual void SetTransparent();
    // The value truncated toward zero; values past the 32-bit range are held at its ends and
    // a value that is not a number gives 0.
    virtual int32 MapOrd(float value);
    virtual void MapOrdRect(ZRect& rect);

    void SetColor(int32 rgb);
    void SetBackColor(int32 rgb);
    void SetGray(int16 gray);
    // The drawing colour becomes the active-link colour when active, else the link colour.
    void SetBorderColor(bool active);
    ZRect GetClip() const { return mClip; }
    void SetPrintingMode(bool printing) { mPrinting = printing; }
    bool IsPrinting() const { return mPrinting; }
    // Set on the window's thread, read by the document's layout and drawing threads.
    bool IsOffscreen() const { return mOffscreen.load(std::memory_order_relaxed); }
    void SetOffscreen(bool offscreen) { mOffscreen.store(offscreen, std::memory_order_relaxed); }
    int32 GetBGColor() const { return mBackgroundColor; }
    int32 GetTextColor() const { return mTextColor; }
    int32 GetLinkColor() const { return mLinkColor; }
    int32 GetVisitedLinkColor() const { return mVisitedColor; }
    int32 GetActiveLinkColor() const { return mActiveColor; }

    // Frames in fixed greys: dark on the left and top, light on the right and bottom (the
    // anti-bevel the other way round); a circle and a downward triangle with a highlight.
    // Each leaves the drawing colour black.
    void DrawBevel(const ZRect& rect);
    void DrawAntiBevel(const ZRect& rect);
    void DrawRoundBevel(const ZRect& rect);
    void DrawTriBevel(const ZRect& rect);

protected:
    ZRect mClip;
    float mAscent = 0;
    float mDescent = 0;
    float mPenSize = 1.0f;
    Style mStyle;

private:
    void BevelPath(const ZRect& rect, int16 first, int16 second);
    int16 DarkGray() const;
    int16 LightGray() const;

    int32 mTextColor = 0x000000;
    int32 mBackgroundColor = 0xFFFFFF;
    int32 mLinkColor = 0x0000FF;
    int32 mVisitedColor = 0x52188C;
    int32 mActiveColor = 0xFF0000;
    std::atomic<bool> mOffscreen{false};
    bool mPrinting = false;
};
