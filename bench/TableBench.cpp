// Table layout: a long table of 8 columns, and a chain of tables nested 12 deep, each laid
// out from scratch at two widths, as a window resize would. Building a table is timed too:
// the cost of placing a cell must not grow with the cells before it, nor the cost of a
// layout with anything but the number of cells.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "html/HTMLTags.h"
#include "foundation/Bucket.h"
#include "foundation/SmallBlockPool.h"
#include "layout/CellGlyph.h"
#include "draw/DrawPort.h"
#include "layout/PageGlyph.h"
#include "layout/TableGlyph.h"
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

constexpr int32 kColumns = 8;

// Builds tables through the calls the document builder makes, with a few words of text in
// each cell.
class TableMaker {
public:
    explicit TableMaker(CBucket* pool) : mPool(pool) {}

    // A table of rows by columns, its parent the given container, closed.
    TableGlyph* MakeTable(Glyph* container, int32 rows, int32 columns, const std::string& text = "")
    {
        auto* table = NewTable(container);
        for (int32 row = 0; row < rows; row++) {
            table->OpenRow();
            if (row % 2 == 0)
                table->SetAttribute(kAttrBgColor, 0xEEEEEE, false);
            for (int32 column = 0; column < columns; column++) {
                CellGlyph* cell = OpenCell(table, row == 0 ? CellKind::Header : CellKind::Data);
                if (text.empty())
                    AddText(cell, row * columns + column);
                else
                    AddText(cell, text);
            }
        }
        table->CloseTable();
        return table;
    }

    // A chain of tables nested `depth` deep, each of two rows of three cells with the next
    // table in its middle cell.
    TableGlyph* MakeNest(Glyph* container, int32 depth)
    {
        auto* table = NewTable(container);
        table->SetAttribute(kAttrBorder, 1, false);
        for (int32 row = 0; row < 2; row++) {
            table->OpenRow();
            for (int32 column = 0; column < 3; column++) {
                CellGlyph* cell = OpenCell(table, CellKind::Data);
                AddText(cell, depth * 10 + row * 3 + column);
                if (row == 0 && column == 1 && depth > 1)
                    cell->AddChild(MakeNest(cell, depth - 1));
            }
        }
        table->CloseTable();
        return table;
    }

    int64 Cells() const { return mCells; }

private:
    static TableGlyph* NewTable(Glyph* container)
    {
        auto* table = new TableGlyph(nullptr);
        table->SetParent(container);
        table->Open();
        return table;
    }

    CellGlyph* OpenCell(TableGlyph* table, CellKind kind)
    {
        CellGlyph* cell = table->NewCell(kind);
        table->OpenCell(cell);
        // As the builder opens a cell: its alignment starts it.
        cell->SetLeadingAlignment(cell->GetAlign());
        mCells++;
        return cell;
    }

    void AddText(CellGlyph* cell, int32 number)
    {
        AddText(cell, "cell " + std::to_string(number) + " of the table ");
    }

    void AddText(CellGlyph* cell, const std::string& text)
    {
        auto* glyph = new TextGlyph(nullptr);
        glyph->SetText(mPool, mPool->GetCount(), int32(text.size()), Style());
        mPool->AddData(text.data(), long(text.size()));
        cell->AddChild(glyph);
    }

    CBucket* mPool;
    int64 mCells = 0;
};

// Lays the page out from scratch at 1000 and then at 600 pixels, each iteration.
void LayOutAtTwoWidths(benchmark::State& state, PageGlyph& page, int64 cells)
{
    FixedPort port;
    for (auto _ : state) {
        page.ResetLayout();
        page.SetWidth(1000);
        page.Layout(&port);
        page.SetWidth(600);
        page.Layout(&port);
        benchmark::DoNotOptimize(page.GetHeight());
    }
    state.counters["cells"] = double(cells);
    state.counters["cells/s"] = benchmark::Counter(2.0 * double(cells) * double(state.iterations()),
        benchmark::Counter::kIsRate);
    state.SetComplexityN(cells);
}

void BM_LongTable(benchmark::State& state)
{
    CBucket pool;
    PageGlyph page(nullptr);
    TableMaker maker(&pool);
    page.AddChild(maker.MakeTable(&page, int32(state.range(0)), kColumns));
    LayOutAtTwoWidths(state, page, maker.Cells());
}
BENCHMARK(BM_LongTable)->Arg(500)->Arg(1000)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_NestedTables(benchmark::State& state)
{
    CBucket pool;
    PageGlyph page(nullptr);
    TableMaker maker(&pool);
    page.AddChild(maker.MakeNest(&page, int32(state.range(0))));
    LayOutAtTwoWidths(state, page, maker.Cells());
}
BENCHMARK(BM_NestedTables)->Arg(3)->Arg(6)->Arg(12)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// The bytes in use on the heap and in the glyphs' pool.
size_t BytesInUse()
{
    struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd + SmallBlockPool::MappedBytes();
}

// The bytes a table of rows by columns holds once built and laid out, for each cell: the
// cell, its text glyph and whatever the table keeps for it.
double BytesPerCell(int32 rows, int32 columns, const std::string& text)
{
    size_t before = BytesInUse();
    CBucket pool;
    PageGlyph page(nullptr);
    TableMaker maker(&pool);
    page.AddChild(maker.MakeTable(&page, rows, columns, text));
    FixedPort port;
    page.SetWidth(1000);
    page.Layout(&port);
    return double(BytesInUse() - before) / double(maker.Cells());
}

// Building alone: opening rows and cells and adding their text.
void BM_BuildTable(benchmark::State& state)
{
    int64 cells = 0;
    for (auto _ : state) {
        CBucket pool;
        PageGlyph page(nullptr);
        TableMaker maker(&pool);
        page.AddChild(maker.MakeTable(&page, int32(state.range(0)), kColumns));
        cells = maker.Cells();
    }
    state.SetComplexityN(cells);
    state.counters["cells/s"] = benchmark::Counter(double(cells) * double(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["bytes/cell"] = BytesPerCell(int32(state.range(0)), kColumns, "");
}
BENCHMARK(BM_BuildTable)->Arg(500)->Arg(1000)->Arg(2000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A square grid of one-letter cells, as a spreadsheet exported to HTML gives: what a cell
// costs shows here, laid out, with no text to speak of.
void BM_LetterGrid(benchmark::State& state)
{
    int32 side = int32(state.range(0));
    double bytes = 0;
    for (auto _ : state)
        bytes = BytesPerCell(side, side, "x");
    state.counters["cells"] = double(side) * double(side);
    state.counters["bytes/cell"] = bytes;
}
BENCHMARK(BM_LetterGrid)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
