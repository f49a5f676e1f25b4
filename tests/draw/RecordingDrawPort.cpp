/*
 * Turns each call on the drawing port into one line of text, so that tests can compare drawing as
 * strings. Most overrides stop at the log and draw nothing. DrawRule, BeginDrawing and SetColors
 * log first and then run the base class, so whatever the base draws through these overrides
 * follows their line. SetStyle sets the metrics and the style that TextWidth measures with, so it
 * has to come before measuring.
 */
#include "tests/draw/RecordingDrawPort.h"

#include <cstdio>

namespace {

// Uses %g, so 12 prints as "12" and 0.5 as "0.5". Only six significant digits are kept: 1234567
// becomes "1.23457e+06".
std::string Number(float value)
{
    char buffer[32];
    snprintf(buffer, sizeof(buffer), "%g", double(value));
    return buffer;
}

}  // namespace

std::string RectText(const ZRect& rect)
{
    return Number(rect.left) + " " + Number(rect.top) + " " + Number(rect.right) + " " +
           Number(rect.bottom);
}

std::vector<std::string> RecordingDrawPort::Calls(const std::string& prefix) const
{
    std::vector<std::string> calls;
    for (const std::string& line : mLog) {
        // A line shorter than the prefix compares unequal and is left out, and an empty prefix
        // takes every line. "SetColor" also matches lines of SetColors, so add a blank to tell
        // them apart.
        if (line.compare(0, prefix.size(), prefix) == 0)
            calls.push_back(line);
    }
    return calls;
}

std::vector<std::string> RecordingDrawPort::Drawing() const
{
    std::vector<std::string> drawing;
    for (const std::string& line : mLog) {
        // 8 and 9 are the lengths of the two names and must change together with them.
        if (line.compare(0, 8, "SetStyle") != 0 && line.compare(0, 9, "TextWidth") != 0)
            drawing.push_back(line);
    }
    return drawing;
}

void RecordingDrawPort::SetStyle(const Style& style)
{
    Record("SetStyle size " + std::to_string(style.EffectiveSize()) + (style.bold ? " bold" : ""));
    mStyle = style;
    mAscent = 3.0f * float(style.EffectiveSize());
    mDescent = float(style.EffectiveSize());
}

float RecordingDrawPort::TextWidth(const char* text, int32 bytes)
{
    // The byte count sets the length, so the text needs no terminating zero.
    Record("TextWidth '" + std::string(text, size_t(bytes)) + "'");
    mMeasuredBytes += bytes;
    // Three bytes measure 24, or 30 in bold. Bytes are counted, not characters, so a two-byte
    // UTF-8 character is twice as wide.
    return float(bytes) * (mStyle.bold ? kBoldCharWidth : kCharWidth);
}

void RecordingDrawPort::DrawText(float x, float y, const char* text, int32 bytes, float width,
    TextBackground background)
{
    Record("DrawText " + Number(x) + " " + Number(y) + " '" + std::string(text, size_t(bytes)) +
           "' " + Number(width) + (background == TextBackground::Transparent ? " transparent" : ""));
}

void RecordingDrawPort::DrawRule(const ZRect& rect, RuleShading shading)
{
    Record("DrawRule " + RectText(rect) + (shading == RuleShading::Flat ? " flat" : " bevelled"));
    DrawPort::DrawRule(rect, shading);
}

void RecordingDrawPort::BeginDrawing(const ZRect* clip)
{
    // A null clip is logged as the bare name, which keeps it distinct from an empty rectangle.
    Record(clip ? "BeginDrawing " + RectText(*clip) : "BeginDrawing");
    DrawPort::BeginDrawing(clip);
}

void RecordingDrawPort::EndDrawing()
{
    Record("EndDrawing");
}

void RecordingDrawPort::SetColor(int16 red, int16 green, int16 blue)
{
    Record("SetColor " + std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue));
}

void RecordingDrawPort::SetBackColor(int16 red, int16 green, int16 blue)
{
    Record("SetBackColor " + std::to_string(red) + " " + std::to_string(green) + " " +
           std::to_string(blue));
}

void RecordingDrawPort::MoveTo(float x, float y)
{
    Record("MoveTo " + Number(x) + " " + Number(y));
}

void RecordingDrawPort::LineTo(float x, float y)
{
    Record("LineTo " + Number(x) + " " + Number(y));
}

void RecordingDrawPort::PenSize(float width, float height)
{
    Record("PenSize " + Number(width) + " " + Number(height));
}

void RecordingDrawPort::EraseRect(const ZRect& rect)
{
    Record("EraseRect " + RectText(rect));
}

void RecordingDrawPort::FrameRect(const ZRect& rect)
{
    Record("FrameRect " + RectText(rect));
}

void RecordingDrawPort::PaintRect(const ZRect& rect)
{
    Record("PaintRect " + RectText(rect));
}

void RecordingDrawPort::InvertRect(const ZRect& rect)
{
    Record("InvertRect " + RectText(rect));
}

void RecordingDrawPort::FrameOval(const ZRect& rect)
{
    Record("FrameOval " + RectText(rect));
}

void RecordingDrawPort::SetColors(int32 text, int32 background, int32 link, int32 visited, int32 active)
{
    // Five values of at most eight hex digits, the name and the blanks fit easily. A negative
    // colour prints as eight digits, so -1 reads FFFFFFFF.
    char line[96];
    snprintf(line, sizeof(line), "SetColors %06X %06X %06X %06X %06X", unsigned(text), unsigned(background),
        unsigned(link), unsigned(visited), unsigned(active));
    Record(line);
    DrawPort::SetColors(text, background, link, visited, active);
}

// The pixel buffer is not looked at, so tests may pass null.
void RecordingDrawPort::DrawPixels(Pixels*, const ZRect& source, const ZRect& destination,
    PixelTransfer transfer, DrawCompletion completion)
{
    Record("DrawPixels " + RectText(source) + " to " + RectText(destination) +
           (transfer == PixelTransfer::Opaque ? " opaque" : " masked") +
           (completion == DrawCompletion::Synchronous ? " synchronous" : ""));
}

void RecordingDrawPort::InvertRgn(const ZRegion&)
{
    Record("InvertRgn");
}

void RecordingDrawPort::SetTransparent()
{
    Record("SetTransparent");
}

// The rectangle is logged and left as it is, so mapped and unmapped coordinates are the same here.
void RecordingDrawPort::MapOrdRect(ZRect& rect)
{
    Record("MapOrdRect " + RectText(rect));
}
