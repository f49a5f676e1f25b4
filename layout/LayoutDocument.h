#pragma once
// What the glyphs of a page need from the document that owns them. The document derives from
// this, so a glyph made with the document's pointer sees no more of it than this; glyphs take
// no locks of their own and come here only for the document's list of blinking text and for
// the table of the styles they share.

#include <memory>

#include "images/ImageBudget.h"
#include "layout/StyleTable.h"

class TextGlyph;

class LayoutDocument {
public:
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
    // Whether the calling thread holds the document's lock.
    virtual bool IsLocked() = 0;

    // The document redraws blinking text on a timer. Adding a glyph that is already listed
    // keeps one entry; removing one that is not listed does nothing.
    virtual void AddBlinkGlyph(TextGlyph* glyph) = 0;
    virtual void RemoveBlinkGlyph(TextGlyph* glyph) = 0;

    StyleTable& GetStyleTable() { return mStyleTable; }
    // What the page's pictures may hold together.
    const std::shared_ptr<ImageBudget>& PictureBudget() const { return mPictureBudget; }

protected:
    ~LayoutDocument() = default;

private:
    // Made before and destroyed after everything of the derived document, its glyphs included.
    StyleTable mStyleTable{this};
    std::shared_ptr<ImageBudget> mPictureBudget = std::make_shared<ImageBudget>();
};
