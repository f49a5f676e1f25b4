#pragma once
// A drawing port with fixed metrics that logs every call, for testing layout and drawing
// without a screen. Text is 8 pixels a byte (10 in bold); the font's ascent is 3 times the
// style's HTML size and its descent the size itself, so the default style is 9 + 3 = 12
// pixels high.

#include <string>
#include <vector>

#include "draw/DrawPort.h"

class RecordingDrawPort : public DrawPort {
public:
    using DrawPort::SetBackColor;
    using DrawPort::SetColor;

    static constexpr float kCharWidth = 8;
    static constexpr float kBoldCharWidth = 10;

    void SetStyle(const Style& style) override;
    float TextWidth(const char* text, int32 bytes) override;
    void DrawText(float x, float y, const char* text, int32 bytes, float width,
        TextBackground background) override;
    void DrawRule(const ZRect& rect, RuleShading shading) override;
    void BeginDrawing(const ZRect* clip) override;
    void EndDrawing() override;
    void SetColor(int16 red, int16 green, int16 blue) override;
    void SetBackColor(int16 red, int16 green, int16 blue) override;
    void MoveTo(float x, float y) override;
    void LineTo(float x, float y) override;
    void PenSize(float width, float height) override;
    void EraseRect(const ZRect& rect) override;
    void FrameRect(const ZRect& rect) override;
    void PaintRect(const ZRect& rect) override;
    void InvertRect(const ZRect& rect) override;
    void FrameOval(const ZRect& rect) override;
    void SetColors(int32 text, int32 background, int32 link, int32 visited, int32 active) override;
    void DrawPixels(Pixels* pixels, const ZRect& source, const ZRect& destination,
        PixelTransfer transfer, DrawCompletion completion) override;
    void InvertRgn(const ZRegion& region) override;
    void SetTransparent() override;
    void MapOrdRect(ZRect& rect) override;

    // Every call since the last Clear, one line each, e.g. "LineTo 4 5".
    const std::vector<std::string>& Log() const { return mLog; }
    // The calls that draw or change drawing state: the log without SetStyle and TextWidth.
    std::vector<std::string> Drawing() const;
    // The calls whose lines start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;
    void Clear() { mLog.clear(); }
    // The bytes of text measured so far, to show what measuring costs.
    int64 MeasuredBytes() const { return mMeasuredBytes; }
    const Style& CurrentStyle() const { return mStyle; }

private:
    void Record(const std::string& line) { mLog.push_back(line); }

    std::vector<std::string> mLog;
    int64 mMeasuredBytes = 0;
};

// "l t r b" with numbers in their shortest form.
std::string RectText(const ZRect& rect);
