/*
 * Sizes and draws the marker of a list item, with the kind from SetKind steering the result. Kind
 * 0 takes 20 pixels of width and is drawn inside them; other kinds have no width and are drawn
 * left of the glyph's own left edge. Layout takes the height from the default style's font, and
 * Draw selects that style again before reading its metrics.
 */
#include "layout/BulletGlyph.h"

#include "draw/DrawPort.h"
#include "layout/ListLabels.h"

namespace {

constexpr float kPlainBulletWidth = 20;
constexpr float kMarkerReach = 40;
// The plain bullet sits 16 pixels into its room, list markers 10 pixels left of the text,
// labels end 8 pixels left of it.
constexpr float kPlainBulletOffset = 16;
constexpr float kMarkerOffset = 10;
constexpr float kLabelGap = 8;
constexpr float kMarkerRadius = 2;

}  // namespace

BulletGlyph::BulletGlyph(LayoutDocument* document) : SpatialGlyph(document)
{
    SetBreakType(kBreakBlock);
    SetHasBounds();
    SetDoesDrawing();
}

void BulletGlyph::SetKind(uint8 kind, int32 number)
{
    mKind = kind;
    mNumber = number;
}

float BulletGlyph::GetWidth() const
{
    return mKind == 0 ? kPlainBulletWidth : 0;
}

void BulletGlyph::GetBounds(ZRect* bounds)
{
    SpatialGlyph::GetBounds(bounds);
    // The marker lies outside a glyph of zero width, so the box is stretched: a right edge at 100
    // puts the left at 60.
    if (mKind != 0)
        bounds->left = bounds->right - kMarkerReach;
}

bool BulletGlyph::IsBullet() const
{
    return true;
}

void BulletGlyph::Layout(DrawPort* port)
{
    port->SetStyle(gDefaultStyle);
    mHeight = port->GetFontAscent() + port->GetFontDescent();
}

std::string BulletGlyph::Label() const
{
    switch (mKind) {
    case '1':
        return std::to_string(mNumber) + ".";
    case 'A':
        return ListLetter(mNumber, LetterCase::Upper) + ".";
    case 'a':
        return ListLetter(mNumber, LetterCase::Lower) + ".";
    case 'I':
        return RomanNumeral(mNumber, LetterCase::Upper) + ".";
    case 'i':
        return RomanNumeral(mNumber, LetterCase::Lower) + ".";
    default:
        return std::string();
    }
}

void BulletGlyph::Draw(DrawPort* port)
{
    port->SetStyle(gDefaultStyle);
    float centre = mTop + port->GetFontAscent();
    auto marker = [centre](float x) {
        return ZRect(x - kMarkerRadius, centre - kMarkerRadius, x + kMarkerRadius, centre + kMarkerRadius);
    };
    switch (mKind) {
    case 0:
        port->DrawBevel(marker(mLeft + kPlainBulletOffset));
        break;
    case 'd':
        port->DrawRoundBevel(marker(mLeft - kMarkerOffset));
        break;
    case 'c':
        port->DrawTriBevel(marker(mLeft - kMarkerOffset));
        break;
    case 's':
        port->DrawAntiBevel(marker(mLeft - kMarkerOffset));
        break;
    // Numbered kinds come here, and so does a kind with no case in Label, whose empty text draws
    // nothing.
    default:
        DrawLabel(port);
        break;
    }
}

void BulletGlyph::DrawLabel(DrawPort* port)
{
    std::string label = Label();
    if (label.empty())
        return;
    float width = port->TextWidth(label.data(), int32(label.size()));
    // The text ends 8 pixels before the glyph: with mLeft at 100 and a width of 15 it starts at 77
    // and ends at 92.
    port->DrawText(mLeft - (width + kLabelGap), mTop + port->GetFontDescent(), label.data(),
        int32(label.size()), width, TextBackground::Transparent);
}
