#pragma once
// An image glyph as the document, its root glyph and the builder use it: loading and giving
// up, the incremental steps that bring in its size and rows, the region its decoder updated,
// and its picture once complete. The image glyph derives from this besides its glyph class;
// glyphs that are no images are never asked.

#include "zel/support/SupportDefs.h"

class DrawPort;
class Glyph;
class Pixels;
class UpdateRegion;

class PageImage {
public:
    // Starts loading SRC.
    virtual void Load() = 0;
    // Gives up loading: true when a live load was stopped.
    virtual bool Abort() = 0;
    // Forgets loading so that Load starts over.
    virtual void Reset() = 0;
    // One incremental step: the size and new rows; true when anything was done.
    virtual bool Idle(DrawPort* port) = 0;
    // The picture is complete (or loading was given up), and all its data have arrived.
    virtual bool GetComplete() = 0;
    virtual bool GetResourceComplete() = 0;
    virtual bool IsDead() = 0;
    virtual bool IsTransparent() = 0;
    // Whether loading has begun: the glyph holds an image handle.
    virtual bool HasHandle() = 0;
    // The glyph has been drawn, or its update reported, with its size known.
    virtual bool IsPositionFinal() = 0;
    // Hands out the region updated since the last call, in document coordinates; whether
    // it is non-zero.
    virtual bool GetUpdate(UpdateRegion& out) = 0;
    // The decoded picture once complete, else null.
    virtual Pixels* GetCompletePixels() = 0;

    virtual const char* GetSRC() = 0;
    virtual void SetSRC(const char* url) = 0;
    virtual const char* GetUSEMAP() = 0;
    // Inside NOBR or preformatted text the image never breaks its line.
    virtual void SetNoBreak(bool noBreak) = 0;
    // The link the image belongs to, or null.
    virtual void SetAnchor(Glyph* anchor) = 0;

    // The glyph's image, or null when it is no image.
    static PageImage* Of(Glyph* glyph);

protected:
    ~PageImage() = default;
};
