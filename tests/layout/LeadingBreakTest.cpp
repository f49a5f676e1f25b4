// A table cell starts with a leading break instead of an alignment glyph of its own (a large
// table has millions of cells). These cases lay the same content out both ways, at several
// widths and twice over, and require the same page: every glyph's box, the cell's size and
// widths, and what it draws.

#include <functional>

#include <gtest/gtest.h>

#include "layout/AlignmentGlyph.h"
#include "layout/CellGlyph.h"
#include "layout/DDMarginGlyph.h"
#include "layout/LineBreakGlyph.h"
#include "layout/RuleGlyph.h"
#include "tests/layout/LayoutTestSupport.h"

namespace {

// Builds a cell twice from one recipe, the starting alignment being a first child glyph in one and
// a setting of the cell in the other, and turns each finished layout into a list of strings that
// can be compared whole. The recipes add content and nothing else, so the two cells differ only in
// how they begin. Describing a cell also changes it: it asks for the widths, resets, lays out and
// draws, and the next width starts from the glyphs this one left. Both cells keep their text in
// the fixture's one pool and draw to its one port.
class LeadingBreakTest : public LayoutFixture {
public:
    using Recipe = std::function<void(LeadingBreakTest&, CellGlyph*)>;

    // The cell as the builder made it before: an alignment glyph with a block break first.
    std::unique_ptr<CellGlyph> WithGlyph(const Recipe& recipe, int16 align)
    {
        auto cell = std::make_unique<CellGlyph>(nullptr);
        // The alignment has to be a child before the recipe runs, or the recipe's first glyph
        // would come ahead of it.
        auto* alignment = new AlignmentGlyph;
        alignment->SetAlign(align);
        cell->AddChild(alignment);
        recipe(*this, cell.get());
        return cell;
    }

    std::unique_ptr<CellGlyph> WithLeadingBreak(const Recipe& recipe, int16 align)
    {
        auto cell = std::make_unique<CellGlyph>(nullptr);
        cell->SetLeadingAlignment(align);
        recipe(*this, cell.get());
        return cell;
    }

    // Widths as a table asks for them, then a pass at the width, then what the cell is.
    std::vector<std::string> LayOutAndDescribe(CellGlyph* cell, float width)
    {
        std::vector<std::string> seen;
        // snprintf cuts a longer line, for both cells alike, so a difference past the cut would go
        // unseen. Recipe texts must stay short enough to leave room for the box and the break.
        char line[160];
        snprintf(line, sizeof(line), "widths %g %g", double(cell->GetMinUsedWidth(&mPort)),
            double(cell->GetMaxUsedWidth(&mPort)));
        seen.push_back(line);
        cell->ResetLayout();
        cell->SetLeft(4);
        cell->SetTop(6);
        cell->SetWidth(width);
        cell->Layout(&mPort);
        snprintf(line, sizeof(line), "cell %g used %g align %d", double(cell->GetHeight()),
            double(cell->GetUsedWidth()), cell->GetAlign());
        seen.push_back(line);
        for (Glyph* glyph = cell->GetChildren(); glyph; glyph = glyph->NextSibling()) {
            // Only one of the two cells has the leading alignment glyph, so alignment glyphs stay
            // off the list. One that a recipe adds later goes unlisted too, but the places of the
            // glyphs after it show its effect.
            if (dynamic_cast<AlignmentGlyph*>(glyph))
                continue;
            ZRect bounds;
            glyph->GetBounds(&bounds);
            // MakeText puts runs into the pool back to back without terminators, so the text is
            // taken by its count.
            std::string text = glyph->IsText() ? std::string(static_cast<TextGlyph*>(glyph)->GetText(),
                                                     size_t(static_cast<TextGlyph*>(glyph)->GetTextCount()))
                                               : "-";
            snprintf(line, sizeof(line), "%s %s break %d", text.c_str(), RectText(bounds).c_str(),
                int(glyph->GetBreakType()));
            seen.push_back(line);
        }
        // Dropping the earlier records leaves only this cell's drawing in the list, so it does not
        // matter which of the two cells is described first.
        mPort.Clear();
        cell->Draw(&mPort);
        for (const std::string& call : mPort.Drawing())
            seen.push_back("draws " + call);
        return seen;
    }

    TextGlyph* Text(CellGlyph* cell, const std::string& text, Glyph::BreakType kind = Glyph::kBreakNone)
    {
        TextGlyph* glyph = MakeText(text, kind);
        cell->AddChild(glyph);
        return glyph;
    }

    BoxGlyph* Box(CellGlyph* cell, float width, float height, int16 align = kValueBaseline,
        bool separable = true)
    {
        auto* box = new BoxGlyph(width, height, align);
        box->SetSeparable(separable);
        cell->AddChild(box);
        return box;
    }
};

// A recipe runs six times, twice for each of three alignments, so it must make new glyphs on every
// call and keep none of them for the next.
TEST_F(LeadingBreakTest, LaysOutAsTheAlignmentGlyphDid)
{
    struct Case {
        const char* name;
        Recipe recipe;
    };
    const Case cases[] = {
        {"empty", [](LeadingBreakTest&, CellGlyph*) {}},
        {"one word", [](LeadingBreakTest& t, CellGlyph* c) { t.Text(c, "alpha"); }},
        {"words that wrap", [](LeadingBreakTest& t, CellGlyph* c) { t.Text(c, "alpha bravo charlie delta echo"); }},
        {"a word wider than the cell", [](LeadingBreakTest& t, CellGlyph* c) { t.Text(c, "supercalifragilistic"); }},
        {"first text split for a later box",
            [](LeadingBreakTest& t, CellGlyph* c) {
                // Run and box take 88 + 50 = 138 pixels, which fits at 300 but not at 45. The box
                // is not separable, so the line has to look for its break in the text before it.
                t.Text(c, "alpha bravo");
                t.Box(c, 50, 10, kValueBaseline, false);
            }},
        {"runs without break opportunities",
            [](LeadingBreakTest& t, CellGlyph* c) {
                t.Text(c, "alpha");
                t.Text(c, "bravo");
                t.Box(c, 30, 30, kValueBaseline, false);
                t.Text(c, "charlie");
            }},
        {"line break first", [](LeadingBreakTest& t, CellGlyph* c) { t.Text(c, "alpha", Glyph::kBreakLine); }},
        {"paragraph break first",
            [](LeadingBreakTest& t, CellGlyph* c) { t.Text(c, "alpha", Glyph::kBreakParagraph); }},
        {"two breaks first",
            [](LeadingBreakTest& t, CellGlyph* c) {
                auto* br = new LineBreakGlyph;
                c->AddChild(br);
                t.Text(c, "alpha", Glyph::kBreakLine);
            }},
        {"block break first", [](LeadingBreakTest& t, CellGlyph* c) { t.Text(c, "alpha", Glyph::kBreakBlock); }},
        {"float first, text beside and cleared",
            [](LeadingBreakTest& t, CellGlyph* c) {
                // A float may stand beside a line only if nothing is on that line yet, so the
                // cell's beginning must not count as content. At width 45 the float leaves 45 - 40
                // = 5 pixels for the text.
                t.Box(c, 40, 40, kValueLeft);
                t.Text(c, "beside the float");
                t.Text(c, "below", Glyph::kBreakClearAll);
            }},
        {"clearing break first with nothing to clear",
            [](LeadingBreakTest& t, CellGlyph* c) { t.Text(c, "alpha", Glyph::kBreakClearAll); }},
        {"a box too wide, then text",
            [](LeadingBreakTest& t, CellGlyph* c) {
                t.Box(c, 500, 12);
                t.Text(c, "after");
            }},
        {"only a rule", [](LeadingBreakTest&, CellGlyph* c) { c->AddChild(new RuleGlyph(nullptr)); }},
        {"a rule first",
            [](LeadingBreakTest& t, CellGlyph* c) {
                c->AddChild(new RuleGlyph(nullptr));
                t.Text(c, "under the rule");
            }},
        {"a description margin first",
            [](LeadingBreakTest& t, CellGlyph* c) {
                auto* margin = new DDMarginGlyph(nullptr);
                margin->SetAttribute(kAttrWidth, 20, false);
                c->AddChild(margin);
                t.Text(c, "described");
            }},
        {"another alignment later",
            [](LeadingBreakTest& t, CellGlyph* c) {
                t.Text(c, "first");
                auto* alignment = new AlignmentGlyph;
                alignment->SetAlign(kValueRight);
                c->AddChild(alignment);
                t.Text(c, "second");
            }},
    };
    for (const Case& c : cases) {
        for (int16 align : {int16(kValueLeft), int16(kValueCenter), int16(kValueRight)}) {
            std::unique_ptr<CellGlyph> before = WithGlyph(c.recipe, align);
            std::unique_ptr<CellGlyph> after = WithLeadingBreak(c.recipe, align);
            // Wide, narrow, then wide again: the second wide pass joins what the narrow one split.
            for (float width : {300.0f, 45.0f, 9.0f, 300.0f}) {
                EXPECT_EQ(LayOutAndDescribe(after.get(), width), LayOutAndDescribe(before.get(), width))
                    << c.name << ", alignment " << align << ", width " << width;
            }
        }
    }
}

TEST_F(LeadingBreakTest, TheCellStartsEveryPassWithItsOwnAlignment)
{
    auto cell = std::make_unique<CellGlyph>(nullptr);
    cell->SetLeadingAlignment(int16(kValueCenter));
    auto* text = MakeText("abc");
    cell->AddChild(text);
    auto* alignment = new AlignmentGlyph;
    alignment->SetAlign(kValueRight);
    cell->AddChild(alignment);
    // This line gives the right alignment something to act on, so that the first pass ends with
    // right in force.
    cell->AddChild(MakeText("de", Glyph::kBreakLine));
    for (int32 pass = 0; pass < 2; pass++) {
        cell->ResetLayout();
        cell->SetWidth(100);
        cell->Layout(&mPort);
        // "abc" is 24 pixels wide, so centred it starts at 38. If the second pass went on with the
        // alignment the first one ended with, it would start at 76.
        EXPECT_EQ(text->GetLeft(), (100 - 3 * RecordingDrawPort::kCharWidth) / 2) << "pass " << pass;
    }
}

}  // namespace
