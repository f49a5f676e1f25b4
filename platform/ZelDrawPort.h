#pragma once
// The drawing port on a platform view: text styles become platform fonts (kept in a cache of
// 224 slots indexed by the style's bits, and a shared list for FONT FACE fonts), text is
// drawn in the link, visited-link, explicit or blinking colour with its underline, and
// lines, rectangles, ovals, inverted regions and pixel buffers are drawn with the platform's
// pixel conventions, this port's exclusive right and bottom edges converted.
//
// The port draws into one view at a time (the document view, or the view of an offscreen
// bitmap while the view draws there), but always answers the first view it was given, so
// the document reaches its window through it. A port is used only by the thread that holds
// its window's lock.

#include <memory>

#include "draw/DrawPort.h"
#include "layout/PortView.h"
#include "platform/CachedFont.h"
#include "zel/interface/Font.h"

class ZView;

class ZelDrawPort : public DrawPort, public PortView {
public:
    static constexpr int32 kFontSlots = 224;
    // The current font index when a FONT FACE font is selected, and when none is.
    static constexpr int32 kFaceFontIndex = -2;
    static constexpr int32 kNoFontIndex = -1;
    static constexpr int32 kBlinkPhases = 4;

    ZelDrawPort();
    ~ZelDrawPort() override;

    using DrawPort::SetBackColor;
    using DrawPort::SetColor;

    void SetColors(int32 text, int32 background, int32 link, int32 visited, int32 active) override;
    void BeginDrawing(const ZRect* clip) override;
    void EndDrawing() override;
    void SetColor(int16 red, int16 green, int16 blue) override;
    void SetBackColor(int16 red, int16 green, int16 blue) override;
    void SetStyle(const Style& style) override;
    float TextWidth(const char* text, int32 bytes) override;
    void DrawText(float x, float y, const char* text, int32 bytes, float width, TextBackground background) override;
    void MoveTo(float x, float y) override;
    void LineTo(float x, float y) override;
    void PenSize(float width, float height) override;
    void DrawPixels(Pixels* pixels, const ZRect& source, const ZRect& destination, PixelTransfer transfer,
        DrawCompletion completion) override;
    void InvertRgn(const ZRegion& region) override;
    void EraseRect(const ZRect& rect) override;
    void FrameRect(const ZRect& rect) override;
    void PaintRect(const ZRect& rect) override;
    void InvertRect(const ZRect& rect) override;
    void FrameOval(const ZRect& rect) override;
    void SetTransparent() override;
    void MapOrdRect(ZRect& rect) override;

    // PortView, through the first view.
    bool LockWindow() override;
    void UnlockWindow() override;
    void InvalidateView(const ZRect* rect) override;
    void UpdateWindow() override;
    void SetViewBitmap(Pixels* tile) override;
    void AdvanceBlinkPhase() override { AdvanceBlinkState(); }
    Pixels* NewPixels() override;

    // Draws into the view from now on; the first view given is kept for GetView. The port's
    // offscreen flag follows whether offscreen drawing is on.
    void SetView(ZView* view);
    ZView* GetView() const { return mFirstView; }
    ZView* DrawingView() const { return mView; }
    // A change of encoding group drops the cached fonts and selects the style again.
    void SetEncoding(uint32 encoding);
    uint32 EncodingGroup() const { return mGroup; }
    void AdvanceBlinkState() { mBlinkPhase = (mBlinkPhase + 1) % kBlinkPhases; }
    int32 BlinkPhase() const { return mBlinkPhase; }
    int32 CurrentFontIndex() const { return mFontIndex; }
    int32 BaselineShift() const { return mShift; }
    // The cached font of a slot, or null while the slot is empty.
    const CachedFont* CachedFontAt(int32 slot) const;
    ZRect MappedRect() const { return mMapped; }

    // The cache slot of a style without a face name.
    static int32 FontCacheIndex(const Style& style);
    static uint32 EncodingToEncodingIndex(uint32 encoding);

private:
    void SelectCachedFont(const Style& style);
    void SelectFaceFont(const Style& style);
    uint8 SpacingFor(float size) const { return CachedFont::SpacingFor(size, IsPrinting()); }
    // The colour text of the style is drawn in; false when blinking hides it now.
    bool TextColor(const Style& style, int32* color) const;
    bool Underlined(const Style& style) const;
    void DropFonts();

    uint32 mGroup = kWesternGroup;
    int32 mBlinkPhase = 0;
    ZView* mView = nullptr;
    ZView* mFirstView = nullptr;
    ZRect mMapped{0, 0, -1, -1};
    std::unique_ptr<CachedFont> mFonts[kFontSlots];
    int32 mShift = 0;
    ZFont mFaceFont;
    int32 mFontIndex = kNoFontIndex;
    bool mTransparent = false;
};
