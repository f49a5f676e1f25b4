#pragma once
// Tables built in code the way the document builder builds them, over cells of fixed
// measurements, placed in a page and laid out with the recording port.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "html/HTMLTags.h"
#include "layout/CellGlyph.h"
#include "layout/TableGlyph.h"
#include "tests/draw/RecordingDrawPort.h"

struct Attribute {
    int32 code;
    int32 value;
    bool relative = false;
};
using Attributes = std::vector<Attribute>;

// A cell whose content needs fixed widths and is a fixed height at any width; it counts its
// layouts.
class FakeCell : public CellGlyph {
public:
    FakeCell(float min, float max, float height = 12)
        : CellGlyph(nullptr), mMin(min), mMax(max), mContentHeight(height) {}

    float GetMinUsedWidth(DrawPort*) override { return mMin; }
    float GetMaxUsedWidth(DrawPort*) override { return mMax; }
    void Layout(DrawPort*) override
    {
        mHeight = mContentHeight;
        mLayouts++;
    }

    // Drawing asks a cell for its bounds before anything else: counting the questions counts
    // the cells a drawing visits.
    void GetBounds(ZRect* bounds) override
    {
        mBoundsAsked++;
        CellGlyph::GetBounds(bounds);
    }

    void SetContentHeight(float height) { mContentHeight = height; }
    int32 Layouts() const { return mLayouts; }
    int32 BoundsAsked() const { return mBoundsAsked; }
    void ForgetBoundsAsked() { mBoundsAsked = 0; }

private:
    float mMin;
    float mMax;
    float mContentHeight;
    int32 mLayouts = 0;
    int32 mBoundsAsked = 0;
};

// A picture of fixed size: its widths are known before it is laid out.
class FixedBox : public SpatialGlyph {
public:
    FixedBox(float width, float height) : SpatialGlyph(nullptr)
    {
        SetHasBounds();
        SetDoesDrawing();
        mWidth = width;
        mHeight = height;
    }
    void Draw(DrawPort* port) override { port->FrameRect(ZRect(mLeft, mTop, mLeft + mWidth, mTop + mHeight)); }
};

inline void Apply(Glyph* glyph, const Attributes& attributes)
{
    for (const Attribute& attribute : attributes)
        glyph->SetAttribute(attribute.code, attribute.value, attribute.relative);
}

// A table whose parent is a page; the table is added to the page when it is closed, as the
// builder adds it.
class TableFixture : public testing::Test {
protected:
    TableFixture() { NewTable(); }
    ~TableFixture() override
    {
        if (!mClosed)
            delete mTable;
    }

    // Starts over with a new table; one that was never closed was never the page's.
    void NewTable(const Attributes& attributes = {})
    {
        if (mTable && !mClosed)
            delete mTable;
        mPage = std::make_unique<PageGlyph>(nullptr);
        mTable = new TableGlyph(nullptr);
        mTable->SetParent(mPage.get());
        mTable->Open();
        mClosed = false;
        Apply(mTable, attributes);
    }

    void Row(const Attributes& attributes = {})
    {
        mTable->OpenRow();
        Apply(mTable, attributes);
    }

    // A cell made by the table, with the attributes, opened.
    CellGlyph* Cell(const Attributes& attributes = {}, CellKind kind = CellKind::Data)
    {
        CellGlyph* cell = mTable->NewCell(kind);
        Apply(cell, attributes);
        mTable->OpenCell(cell);
        return cell;
    }

    FakeCell* Fake(float min, float max, const Attributes& attributes = {}, float height = 12)
    {
        auto* cell = new FakeCell(min, max, height);
        Apply(cell, attributes);
        mTable->OpenCell(cell);
        return cell;
    }

    void Close()
    {
        mTable->CloseTable();
        mPage->AddChild(mTable);
        mClosed = true;
    }

    // Lays the page, and the table in it, out at the width.
    void LayOut(float width)
    {
        mPage->SetWidth(width);
        mPage->Layout(&mPort);
    }

    // Draws the page with the whole of it in the clip.
    void Draw(const ZRect& clip = ZRect(-1000, -1000, 100000, 100000))
    {
        mPort.BeginDrawing(&clip);
        mPort.Clear();
        mPage->Draw(&mPort);
    }

    // "left top right bottom" of a glyph's bounds.
    static std::string Bounds(Glyph* glyph)
    {
        ZRect bounds;
        glyph->GetBounds(&bounds);
        return RectText(bounds);
    }

    RecordingDrawPort mPort;
    std::unique_ptr<PageGlyph> mPage;
    TableGlyph* mTable = nullptr;
    bool mClosed = false;
};
