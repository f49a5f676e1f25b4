/*
 * Checks that text glyphs share style records kept per document, and that changing one glyph moves
 * it to another record instead of altering the shared one. The tests compare the pointers from
 * GetStyle: the same pointer means the same record, while equal values alone do not. A record also
 * goes with the text pool, so glyphs of equal style but different pools stay apart. Glyphs are
 * locals declared after the document and pool they refer to, so they are destroyed first.
 */
#include <gtest/gtest.h>

#include "layout/StyleTable.h"
#include "tests/layout/LayoutTestSupport.h"

namespace {

class StyleTableTest : public LayoutFixture {
protected:
    // Makes a glyph with its text in the fixture's pool and its style in mDocument's table; the
    // caller owns it.
    std::unique_ptr<TextGlyph> Text(const std::string& text, Style style = Style())
    {
        return std::unique_ptr<TextGlyph>(MakeText(text, Glyph::kBreakNone, style, &mDocument));
    }

    FakeDocument mDocument;
};

TEST_F(StyleTableTest, GlyphsOfOneStyleShareOneRecord)
{
    Style bold;
    bold.bold = 1;
    std::vector<std::unique_ptr<TextGlyph>> glyphs;
    for (int32 i = 0; i < 100; i++)
        glyphs.push_back(Text("word ", i % 2 ? bold : Style()));
    // Even glyphs have the default style and odd ones are bold, so glyphs 0 and 2 share a record,
    // as do 1 and 99.
    EXPECT_EQ(glyphs[0]->GetStyle(), glyphs[2]->GetStyle());
    EXPECT_EQ(glyphs[1]->GetStyle(), glyphs[99]->GetStyle());
    EXPECT_NE(glyphs[0]->GetStyle(), glyphs[1]->GetStyle());
    EXPECT_TRUE(glyphs[1]->GetStyle()->bold);
    // The default style without a pool, and each style with the fixture's pool.
    EXPECT_EQ(mDocument.GetStyleTable().CountRecords(), 3);
}

TEST_F(StyleTableTest, ChangingOneGlyphLeavesTheOthersOfItsStyle)
{
    auto link = Text("link");
    // This glyph shares its record with each glyph changed below, so a change written into the
    // record itself would show up here.
    auto other = Text("other");
    auto split = Text("pre");
    struct Case {
        const char* name;
        void (*change)(TextGlyph*);
        bool (*changed)(const Style&);
    } cases[] = {
        {"visited", [](TextGlyph* g) { g->SetVisited(true); }, [](const Style& s) { return bool(s.visited); }},
        {"preformatted", [](TextGlyph* g) { g->SetPRE(true); }, [](const Style& s) { return bool(s.preformatted); }},
        {"whole style",
            [](TextGlyph* g) {
                Style italic;
                italic.italic = 1;
                g->SetStyle(italic);
            },
            [](const Style& s) { return bool(s.italic); }},
    };
    for (const Case& c : cases) {
        auto glyph = Text("changed");
        c.change(glyph.get());
        EXPECT_TRUE(c.changed(*glyph->GetStyle())) << c.name;
        EXPECT_FALSE(c.changed(*other->GetStyle())) << c.name;
        EXPECT_EQ(glyph->GetDocument(), &mDocument) << c.name;
        EXPECT_EQ(glyph->GetPool(), &mPool) << c.name << ": a new style keeps the text";
        // The text is read by its length, without relying on a terminator after it in the pool.
        EXPECT_STREQ(std::string(glyph->GetText(), 7).c_str(), "changed") << c.name;
    }
    // Setting the flag and clearing it again gives a style equal to the first, and the lookup must
    // find the existing record rather than add a second.
    link->SetVisited(true);
    link->SetVisited(false);
    EXPECT_EQ(link->GetStyle(), other->GetStyle()) << "back to the record it had";
}

TEST_F(StyleTableTest, SplitHalvesShareAndJoinAgain)
{
    Style colored;
    colored.colored = 1;
    colored.color = 0x336699;
    colored.SetFace("Helvetica");
    auto glyph = Text("hello world", colored);
    glyph->Layout(&mPort);
    // The break at 6 leaves "hello " in the first glyph and "world" in the rest. Joining them
    // restores 6 + 5 = 11 characters, and the emptied rest is still owned and deleted here.
    std::unique_ptr<TextGlyph> rest(glyph->InsertSoftBreak(6, &mPort));
    EXPECT_EQ(rest->GetStyle(), glyph->GetStyle());
    EXPECT_EQ(rest->GetPool(), &mPool);
    EXPECT_EQ(rest->GetDocument(), &mDocument);
    EXPECT_TRUE(glyph->RemoveSoftBreak(rest.get()));
    EXPECT_EQ(glyph->GetTextCount(), 11);
}

TEST_F(StyleTableTest, EqualStylesShareWhateverFollowsTheFace)
{
    // Styles compare their face as a string: bytes after its end must not make another record.
    Style clean;
    clean.SetFace("Times");
    Style stale = clean;
    // "Times" ends with its terminator at index 5, so these 8 bytes land behind the end of the
    // string and the face still reads the same.
    memcpy(stale.face + 6, "garbage", 8);
    ASSERT_TRUE(clean == stale);
    auto first = Text("a", clean);
    auto second = Text("b", stale);
    EXPECT_EQ(first->GetStyle(), second->GetStyle());
}

TEST_F(StyleTableTest, DocumentsAndPoolsKeepTheirOwnRecords)
{
    FakeDocument otherDocument;
    auto mine = Text("mine");
    std::unique_ptr<TextGlyph> theirs(MakeText("theirs", Glyph::kBreakNone, Style(), &otherDocument));
    std::unique_ptr<TextGlyph> loose(MakeText("loose"));
    // Both have the default style and differ only in document, so the values match but the records
    // do not.
    EXPECT_NE(mine->GetStyle(), theirs->GetStyle());
    EXPECT_EQ(theirs->GetDocument(), &otherDocument);
    EXPECT_EQ(loose->GetDocument(), nullptr);
    EXPECT_TRUE(*loose->GetStyle() == gDefaultStyle);

    CBucket otherPool;
    otherPool.AddData("elsewhere", 9);
    TextGlyph elsewhere(&mDocument);
    // A glyph takes its pool along with its text, and pointing this one elsewhere must leave the
    // pool of the others alone.
    elsewhere.SetText(&otherPool, 0, 9, Style());
    EXPECT_EQ(elsewhere.GetPool(), &otherPool);
    EXPECT_EQ(mine->GetPool(), &mPool);
    EXPECT_STREQ(std::string(elsewhere.GetText(), 9).c_str(), "elsewhere");
}

TEST(StyleTableSizeTest, NewGlyphsHaveTheDefaultStyleWithoutPool)
{
    FakeDocument document;
    TextGlyph text(&document);
    EXPECT_TRUE(*text.GetStyle() == gDefaultStyle);
    EXPECT_EQ(text.GetPool(), nullptr);
    // Without a pool the text must be null, not an address worked out from a null pool.
    EXPECT_EQ(text.GetText(), nullptr);
    EXPECT_EQ(text.GetDocument(), &document);
    // Asking twice must return the same record, or each new glyph would add one to the table.
    EXPECT_EQ(StyleTable::Default(&document), StyleTable::Default(&document));
}

}  // namespace
