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
    const char* with = "<p>One <object data=m.mov><param name=a value=b><b>fallback</b> text</object> two "
                       "<embed src=s.mid>three <applet code=C.class>applet <i>text</i></applet><p>end";
    // The tokenizer lets no blank begin the text after EMBED, as after other block tags.
    const char* without = "<p>One <b>fallback</b> text two three applet <i>text</i><p>end";
    Build(with);
    std::vector<std::string> rows = Rows();
    TearDown();
    SetUp();
    Build(without);
    EXPECT_EQ(rows, Rows());
    EXPECT_FALSE(rows.empty());
}

TEST(ObjectGlyphFactory, MakesNoGlyph)
{
    EXPECT_EQ(ObjectGlyph::CreateObjectGlyph(nullptr, nullptr), nullptr);
}

}  // namespace
