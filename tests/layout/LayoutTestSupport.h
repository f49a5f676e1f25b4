#pragma once
// Glyphs, a document and a page fixture for testing the layout engine with glyphs built in
// code and the recording port.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/HTMLTags.h"
#include "foundation/Bucket.h"
#include "layout/LayoutDocument.h"
#include "layout/PageGlyph.h"
#include "layout/TextGlyph.h"
#include "tests/draw/RecordingDrawPort.h"

// A box of fixed size, as an image of known size would be: aligned, floating or not, ready
// or not. It is complete from its LayoutComplete until its next Layout, as images are.
class BoxGlyph : public SpatialGlyph {
public:
    BoxGlyph(float width, float height, int16 align = kValueBaseline)
        : SpatialGlyph(nullptr), mBoxWidth(width), mAlign(align)
    {
        SetHasBounds();
        SetDoesDrawing();
        mHeight = height;
    }

    void Layout(DrawPort*) override
    {
        mWidth = mBoxWidth;
        mComplete = false;
        mLayouts++;
    }
    void LayoutComplete(DrawPort*) override { mComplete = true; }
    bool IsLayoutComplete() const override { return mComplete; }
    int16 GetAlign() const override { return mAlign; }
    bool Floating() const override { return mAlign == kValueLeft || mAlign == kValueRight; }
    bool ReadyForLayout() override { return mReady; }
    bool Separable() const override { return mSeparable; }
    void Draw(DrawPort* port) override { port->FrameRect(ZRect(mLeft, mTop, mLeft + mWidth, mTop + mHeight)); }

    void SetReady(bool ready) { mReady = ready; }
    void SetSeparable(bool separable) { mSeparable = separable; }
    int32 Layouts() const { return mLayouts; }

private:
    float mBoxWidth;
    int16 mAlign;
    bool mComplete = false;
    bool mReady = true;
    bool mSeparable = true;
    int32 mLayouts = 0;
};

// A document that keeps its blinking list and tracks its lock.
class FakeDocument : public LayoutDocument {
public:
    bool Lock() override
    {
        mLocks++;
        mLocked = true;
        return true;
    }
    void Unlock() override { mLocked = false; }
    bool IsLocked() override { return mLocked; }
    void AddBlinkGlyph(TextGlyph* glyph) override
    {
        mAddedUnderLock.push_back(mLocked);
        if (std::find(mBlinking.begin(), mBlinking.end(), glyph) == mBlinking.end())
            mBlinking.push_back(glyph);
    }
    void RemoveBlinkGlyph(TextGlyph* glyph) override { std::erase(mBlinking, glyph); }

    std::vector<TextGlyph*> mBlinking;
    std::vector<bool> mAddedUnderLock;
    int32 mLocks = 0;
    bool mLocked = false;
};

// A page that stands for a table cell or the document's root glyph.
class BackdropPage : public PageGlyph {
public:
    enum Kind { kCell, kRoot };

    BackdropPage(Kind kind, int32 color, bool image)
        : PageGlyph(nullptr), mKind(kind), mColor(color), mImage(image) {}

    bool IsCell() const override { return mKind == kCell; }
    bool IsDocument() const override { return mKind == kRoot; }
    int32 GetBGColor() override { return mColor; }
    bool HasBGImage() override { return mImage; }

private:
    Kind mKind;
    int32 mColor;
    bool mImage;
};

// Text glyphs over one pool, and a page to put them on.
class LayoutFixture : public testing::Test {
protected:
    LayoutFixture() : mPage(std::make_unique<PageGlyph>(nullptr)) {}

    TextGlyph* MakeText(const std::string& text, Glyph::BreakType kind = Glyph::kBreakNone,
        Style style = Style(), LayoutDocument* document = nullptr)
    {
        auto* glyph = new TextGlyph(document);
        glyph->SetText(&mPool, mPool.GetCount(), int32(text.size()), style);
        mPool.AddData(text.data(), long(text.size()));
        glyph->SetBreakType(kind);
        return glyph;
    }

    TextGlyph* AddText(const std::string& text, Glyph::BreakType kind = Glyph::kBreakNone,
        Style style = Style())
    {
        TextGlyph* glyph = MakeText(text, kind, style);
        mPage->AddChild(glyph);
        return glyph;
    }

    template <typename G>
    G* Add(G* glyph, Glyph::BreakType kind = Glyph::kBreakNone)
    {
        if (kind != Glyph::kBreakNone)
            glyph->SetBreakType(kind);
        mPage->AddChild(glyph);
        return glyph;
    }

    // Lays the closed page out at the width, from the top left corner.
    void LayOut(float width)
    {
        mPage->SetWidth(width);
        mPage->Layout(&mPort);
    }

    // "left,top 'text'" for every text glyph of the page that has text, in order.
    std::vector<std::string> Placed() const
    {
        std::vector<std::string> placed;
        for (Glyph* glyph = mPage->GetChildren(); glyph; glyph = glyph->NextSibling()) {
            if (!glyph->IsText())
                continue;
            auto* text = static_cast<TextGlyph*>(glyph);
            if (text->GetTextCount() == 0)
                continue;
            char position[64];
            snprintf(position, sizeof(position), "%g,%g '", double(text->GetLeft()), double(text->GetTop()));
            placed.push_back(position + std::string(text->GetText(), size_t(text->GetTextCount())) + "'");
        }
        return placed;
    }

    int32 ChildCount() const
    {
        int32 count = 0;
        for (Glyph* glyph = mPage->GetChildren(); glyph; glyph = glyph->NextSibling())
            count++;
        return count;
    }

    CBucket mPool;
    RecordingDrawPort mPort;
    std::unique_ptr<PageGlyph> mPage;
};
