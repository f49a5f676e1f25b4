// OBJECT, EMBED and APPLET: no object glyph is made, so a page lays out exactly as if the
// tags were not there, their enclosed markup included.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/ObjectGlyph.h"
#include "tests/document/BuilderTestSupport.h"

namespace {

class BuilderObjects : public BuilderFixture {};

TEST_F(BuilderObjects, PagesLayOutAsWithoutTheTags)
{
    const struct {
        const char* with;
        const char* without;
    } cases[] = {
        {"<p>One <object data=m.mov><param name=a value=b><b>fallback</b> text</object> two "
         "<embed src=s.mid>three <applet code=C.class>applet <i>text</i></applet><p>end",
            "<p>One <b>fallback</b> text two three applet <i>text</i><p>end"},
        {"word<embed src=x> word", "word word"},
        {"word <embed src=x>word", "word word"},
        {"word <embed src=x> word", "word word"},
        {"word\n<embed src=x>\n</embed>\nword", "word word"},
        {"a<object data=x></object> b<applet code=C></applet> c", "a b c"},
    };
    for (const auto& c : cases) {
        Build(c.with);
        std::vector<std::string> rows = Rows();
        TearDown();
        SetUp();
        Build(c.without);
        EXPECT_EQ(rows, Rows()) << c.with;
        EXPECT_FALSE(rows.empty()) << c.with;
        TearDown();
        SetUp();
    }
}

TEST(ObjectGlyphFactory, MakesNoGlyph)
{
    EXPECT_EQ(ObjectGlyph::CreateObjectGlyph(nullptr, nullptr), nullptr);
}

}  // namespace
