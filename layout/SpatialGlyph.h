#pragma once
// A glyph with a rectangle in document coordinates and a text style. The style is a record
// shared with the document's other glyphs of that style (see StyleTable).

#include "html/Style.h"
#include "layout/Glyph.h"
#include "layout/StyleTable.h"

class LayoutDocument;

class SpatialGlyph : public Glyph {
public:
    explicit SpatialGlyph(LayoutDocument* document);

    void SetTop(float top) override;
    void SetLeft(float left) override;
    void SetWidth(float width) override;
    void SetHeight(float height) override;
    void OffsetBy(const ZPoint& delta) override;
    float GetTop() const override;
    float GetLeft() const override;
    float GetWidth() const override;
    float GetHeight() const override;
    void SetPRE(bool preformatted) override;
    void SetStyle(const Style& style) override;
    const Style* GetStyle() const override;
    // Forgets the position and keeps the size.
    void ResetLayout() override;
    bool IsSpatial() const override;

    LayoutDocument* GetDocument() const { return mShared->document; }

protected:
    const Style& GetOwnStyle() const { return mShared->style; }
    // Points the glyph at the record of style with pool.
    void ShareStyle(const Style& style, CBucket* pool);

    // In this order the fields fill the glyph's padding and leave none of their own.
    float mTop = 0;
    const SharedStyle* mShared;
    float mLeft = 0;
    float mWidth = 0;
    float mHeight = 0;
};
