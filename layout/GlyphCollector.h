#pragma once
// A glyph that a page makes its current anchor collects every glyph of every line the page
// finishes until the anchor's end clears it again: the link's hit region is built from them.
// The anchor glyph derives from this besides its glyph class.

class Glyph;

class GlyphCollector {
public:
    virtual void AddGlyph(Glyph* glyph) = 0;

protected:
    ~GlyphCollector() = default;
};
