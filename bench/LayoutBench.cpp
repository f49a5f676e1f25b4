// Flow layout of a long page of text glyphs, with floats and lists, at two widths; and the
// cost of laying out what was appended to a page that is still loading, which must not grow
// with the size of the page already laid out.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "html/HTMLTags.h"
#include "foundation/Bucket.h"
#include "layout/BulletGlyph.h"
#include "draw/DrawPort.h"
#include "layout/MarginGlyph.h"
#include "layout/PageGlyph.h"
#include "layout/TextGlyph.h"

namespace {

// Fixed metrics, as a text grid would have them: 7 pixels a byte, 8 in bold.
class FixedPort : public DrawPort {
public:
    void SetStyle(const Style& style) override
    {
        mStyle = style;
        mAscent = 3.0f * float(style.EffectiveSize());
        mDescent = float(style.EffectiveSize());
    }
    float TextWidth(const char*, int32 bytes) override { return float(bytes) * (mStyle.bold ? 8.0f : 7.0f); }
    void DrawText(float, float, const char*, int32, float, TextBackground) override {}
};

// A floating picture of known size.
class FloatBox : public SpatialGlyph {
public:
    explicit FloatBox(int16 align) : SpatialGlyph(nullptr), mAlign(align)
    {
        SetHasBounds();
        SetDoesDrawing();
        mWidth = 120;
        mHeight = 80;
    }
    void Layout(DrawPort*) override { mComplete = false; }
    void LayoutComplete(DrawPort*) override { mComplete = true; }
    bool IsLayoutComplete() const override { return mComplete; }
    int16 GetAlign() const override { return mAlign; }
    bool Floating() const override { return true; }

private:
    int16 mAlign;
    bool mComplete = false;
};

// Builds paragraphs of runs of words in alternating styles, a float every tenth paragraph
// and a three-item list every seventh, as the builder would from ordinary markup.
class PageMaker {
public:
    PageMaker(PageGlyph* page, CBucket* pool) : mPage(page), mPool(pool) {}

    // Appends paragraphs until at least `words` more words were added.
    void AddWords(int64 words)
    {
        for (int64 added = 0; added < words;)
            added += AddParagraph();
    }

    int64 Glyphs() const { return mGlyphs; }

private:
    static constexpr const char* kWords[] = {"layout", "of", "a", "long", "page", "with",
        "glyphs", "wrapping", "at", "the", "margins", "beside", "floating", "pictures", "and",
        "lists", "incrementally", "while", "it", "loads"};

    uint32 Next()
    {
        mSeed = mSeed * 1103515245u + 12345u;
        return mSeed >> 16;
    }

    int64 AddParagraph()
    {
        mParagraphs++;
        Glyph::BreakType pending = Glyph::kBreakParagraph;
        if (mParagraphs % 10 == 0)
            Add(new FloatBox(mParagraphs % 20 == 0 ? kValueLeft : kValueRight), pending);
        int64 words = 0;
        int32 runs = 4 + int32(Next() % 6);
        for (int32 run = 0; run < runs; run++) {
            words += AddRun(run % 3 == 1, pending);
            pending = Glyph::kBreakNone;
        }
        if (mParagraphs % 7 == 0)
            words += AddList();
        return words;
    }

    int64 AddList()
    {
        auto* indent = new MarginGlyph(nullptr);
        indent->SetLeftMargin(1);
        Add(indent, Glyph::kBreakBlock);
        int64 words = 0;
        for (int32 item = 1; item <= 3; item++) {
            auto* bullet = new BulletGlyph(nullptr);
            bullet->SetKind('1', item);
            Add(bullet, Glyph::kBreakBlock);
            words += AddRun(false, Glyph::kBreakNone);
        }
        Add(new MarginGlyph(nullptr), Glyph::kBreakBlock);
        return words;
    }

    int64 AddRun(bool bold, Glyph::BreakType kind)
    {
        std::string text;
        int32 words = 3 + int32(Next() % 12);
        for (int32 i = 0; i < words; i++) {
            text += kWords[Next() % std::size(kWords)];
            text += ' ';
        }
        Style style;
        style.bold = bold;
        auto* glyph = new TextGlyph(nullptr);
        glyph->SetText(mPool, mPool->GetCount(), int32(text.size()), style);
        mPool->AddData(text.data(), long(text.size()));
        Add(glyph, kind);
        return words;
    }

    void Add(Glyph* glyph, Glyph::BreakType kind)
    {
        glyph->SetBreakType(kind);
        mPage->AddChild(glyph);
        mGlyphs++;
    }

    PageGlyph* mPage;
    CBucket* mPool;
    uint32 mSeed = 1;
    int64 mParagraphs = 0;
    int64 mGlyphs = 0;
};

// The whole page laid out again at a width, as after a window resize.
void BM_FullLayout(benchmark::State& state)
{
    CBucket pool;
    FixedPort port;
    PageGlyph page(nullptr);
    PageMaker maker(&page, &pool);
    maker.AddWords(100000);
    page.SetWidth(float(state.range(0)));
    for (auto _ : state) {
        page.Layout(&port);
        benchmark::DoNotOptimize(page.GetHeight());
    }
    state.counters["glyphs"] = double(maker.Glyphs());
    state.counters["glyphs/s"] = benchmark::Counter(double(maker.Glyphs()) * double(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["height"] = page.GetHeight();
}
BENCHMARK(BM_FullLayout)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

// A page still loading: each step appends about 100 words and lays out what is new. The
// time per step must not depend on how much of the page is already laid out.
void BM_AppendAndLayout(benchmark::State& state)
{
    CBucket pool;
    FixedPort port;
    PageGlyph page(nullptr);
    page.Open();
    page.SetWidth(600);
    PageMaker maker(&page, &pool);
    maker.AddWords(state.range(0));
    page.Layout(&port);
    int64 before = maker.Glyphs();
    for (auto _ : state) {
        maker.AddWords(100);
        page.Layout(&port);
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(maker.Glyphs() - before),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendAndLayout)->Arg(1000)->Arg(100000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
