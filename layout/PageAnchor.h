#pragma once
// A link or named anchor glyph as the document and the builder use it: its attributes, the
// glyphs and image it gathers, its mouse handlers and the URL a click goes to. The anchor
// glyph derives from this besides its glyph class; its hit test and highlight are the glyph's
// own Clicked and Hilite, and its top is the glyph's GetTop.

#include "zel/support/Rect.h"
#include "zel/support/ZString.h"

class Glyph;

class PageAnchor {
public:
    // Each text is "" when empty.
    virtual const char* GetHREF() = 0;
    virtual void SetHREF(const char* url) = 0;
    virtual const char* GetName() = 0;
    virtual const char* GetTarget() = 0;
    virtual void SetTarget(const char* target) = 0;
    // Marks the link's text as visited.
    virtual void SetVisited(bool visited) = 0;
    // An image inside the link; other glyphs only widen its hit region.
    virtual void AddGlyph(Glyph* glyph) = 0;
    // Run the onMouseOver and onMouseOut handlers: true when one ran.
    virtual bool MouseEnter() = 0;
    virtual bool MouseLeave() = 0;
    virtual bool IsImageMap() = 0;
    virtual void GetAnchorBounds(ZRect* bounds) = 0;
    // The URL and target of the last click, through an image map when the link has one.
    virtual void GetURL(ZString& url, ZString& target) = 0;

    // The glyph's anchor, or null when it is no anchor.
    static PageAnchor* Of(Glyph* glyph);

protected:
    ~PageAnchor() = default;
};
