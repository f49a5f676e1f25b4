#pragma once
// The document's text selection as the document's mouse handling uses it: a drag that
// selects text, and drawing the selected region.

class DrawPort;
class Glyph;

class PageSelection {
public:
    virtual ~PageSelection() = default;

    // Whether a selection starts at the point.
    virtual bool MouseDown(float x, float y, DrawPort* port, Glyph* root) = 0;
    virtual void MouseMove(float x, float y, DrawPort* port, Glyph* root) = 0;
    virtual void MouseUp(float x, float y, DrawPort* port, Glyph* root) = 0;
    virtual void Draw(DrawPort* port) = 0;
};
