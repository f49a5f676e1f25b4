#pragma once
// A list item's marker: a graphic bullet, or the item's number as a decimal, a letter or a
// roman numeral. It carries a block break. List bullets take no room: they stand in the
// margin left of the item's text.

#include <string>

#include "layout/SpatialGlyph.h"

class BulletGlyph : public SpatialGlyph {
public:
    explicit BulletGlyph(LayoutDocument* document);

    // For list kinds the bounds reach 40 pixels left of the glyph, over the marker.
    void GetBounds(ZRect* bounds) override;
    float GetWidth() const override;
    void Draw(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    bool IsBullet() const override;

    // The kind is the first character of the list's TYPE: '1' decimal, 'A' or 'a' letters,
    // 'I' or 'i' roman numerals, 'd' disc, 'c' circle, 's' square; 0 outside any list.
    void SetKind(uint8 kind, int32 number);
    // The text drawn for a numbered kind ("12.", "b.", "iv."), empty for the others.
    std::string Label() const;

private:
    void DrawLabel(DrawPort* port);

    uint32 mKind = 0;
    int32 mNumber = 0;
};
