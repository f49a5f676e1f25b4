#pragma once
// What an image handle tells the glyph that owns it: the region of the picture its decoder
// changed (in picture coordinates) and that the picture's size may now be known. The image
// glyph implements it; the handle forgets its owner when the glyph goes.

class UpdateRegion;

class ImageHandleOwner {
public:
    virtual void Invalidate(UpdateRegion& region) = 0;
    virtual bool KnowSize() = 0;

protected:
    ~ImageHandleOwner() = default;
};
