// Framesets: size lists, the tree the builder's FRAMESET and FRAME tags assemble, filtered
// frames, nesting limits, and comparing and searching the tree.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/ContentFilter.h"
#include "document/FrameList.h"
#include "html/HTMLTags.h"
#include "tests/document/BuilderTestSupport.h"

namespace {

// "30%", "*" or "100" per item, with "r"/"c" for rows or columns.
std::vector<std::string> Sizes(const FrameList& list)
{
    std::vector<std::string> sizes;
    for (FrameItem* item = list.FirstItem(); item; item = item->NextItem()) {
        bool percent = false;
        int32 value = item->Value(&percent);
        // The star is a special value and has to be recognised before the number is printed; it
        // takes no percent sign.
        std::string size = value == FrameItem::kStar ? "*" : std::to_string(value) + (percent ? "%" : "");
        sizes.push_back((item->IsCols() ? "c" : "r") + size);
    }
    return sizes;
}

TEST(FrameSizes, ListsReadAsWritten)
{
    // The weight in "2*" is dropped, leaving a plain star. Leading zeros and a plus sign are
    // accepted, and blanks separate sizes just as commas do. An item with no number, such as "a"
    // or "%%", is left out. Negative sizes become 0 but keep their percent sign, and a number too
    // large for int32 stops at 2147483647.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"30%,*,100", {"r30%", "r*", "r100"}},
        {"2*,*", {"r*", "r*"}},
        {"050%,+20%", {"r50%", "r20%"}},
        {"a,40", {"r40"}},
        {" 10 , 20\t30 ", {"r10", "r20", "r30"}},
        {"-1,-50%", {"r0", "r0%"}},
        {"99999999999", {"r2147483647"}},
        {"", {}},
        {"%%,,", {}},
    };
    for (const auto& [sizes, expected] : cases) {
        FrameList list("u");
        list.AddSizes(sizes, false);
        EXPECT_EQ(Sizes(list), expected) << sizes;
    }
}

TEST(FrameSizes, LongListsAreBounded)
{
    std::string sizes;
    for (int i = 0; i < 1000; i++)
        sizes += "1,";
    FrameList list("u");
    // True makes the sizes columns, false makes them rows. Of the 1000 sizes offered the list
    // keeps kMaxItems and ignores the rest.
    list.AddSizes(sizes.c_str(), true);
    EXPECT_EQ(list.CountItems(), FrameList::kMaxItems);
}

class FramesetFixture : public BuilderFixture {
protected:
    // The caller receives a reference and must give it back with Dereference. When no frameset is
    // ready the failure is recorded and null is returned, so callers check the pointer before
    // using it.
    FrameList* TakeFrameset()
    {
        FrameList* frameset = nullptr;
        EXPECT_TRUE(mDocument->GetFrameset(&frameset));
        return frameset;
    }

    // Each frame's name and URL, depth first, nested levels in brackets.
    static std::string Describe(const FrameList* list)
    {
        std::string text;
        for (FrameItem* item = list->FirstItem(); item; item = item->NextItem()) {
            if (!text.empty())
                text += " ";
            // An item that holds a nested level is shown by that level alone. Otherwise a missing
            // name or URL becomes "-", so an item that no frame has filled reads "-=-".
            if (item->Frames())
                text += "[" + Describe(item->Frames()) + "]";
            else
                text += std::string(item->Name() ? item->Name() : "-") + "=" + (item->URL() ? item->URL() : "-");
        }
        return text;
    }
};

TEST_F(FramesetFixture, RowsWinOnlyAsTheOnlyList)
{
    // A list with a single size does not count as a division. "50%,50%" with cols=100 therefore
    // gives rows, and rows=* with two columns gives columns. When both lists have several sizes
    // the columns win.
    const std::tuple<const char*, std::vector<std::string>> cases[] = {
        {"<frameset rows='50%,50%' cols=100></frameset>", {"r50%", "r50%"}},
        {"<frameset rows=* cols='30%,70%'></frameset>", {"c30%", "c70%"}},
        {"<frameset rows='1,2' cols='3,4'></frameset>", {"c3", "c4"}},
        {"<frameset rows='1,2'></frameset>", {"r1", "r2"}},
    };
    for (const auto& [html, expected] : cases) {
        // The name html refers to the tuple's own element, so its address matches the first row's
        // just on the first pass. The fixture is rebuilt on the later ones.
        if (&html != &std::get<0>(cases[0])) {
            TearDown();
            SetUp();
        }
        Build(html);
        FrameList* frameset = TakeFrameset();
        ASSERT_NE(frameset, nullptr) << html;
        EXPECT_EQ(Sizes(*frameset), expected) << html;
        frameset->Dereference();
    }
}

TEST_F(FramesetFixture, NestedLevelFillsItsRowAndTheNextFrameTheNextRow)
{
    // The nested FRAMESET takes the second row as a whole. Its end tag returns to the outer level,
    // where the next frame goes into the third row.
    Build("<frameset rows='10,20,30'><frame src=a.html name=a>"
          "<frameset cols='1,2'><frame src=b1.html><frame src=b2.html></frameset>"
          "<frame src=c.html></frameset>");
    FrameList* frameset = TakeFrameset();
    ASSERT_NE(frameset, nullptr);
    EXPECT_EQ(Describe(frameset),
        "a=http://h.test/dir/a.html [b1.html=http://h.test/dir/b1.html b2.html=http://h.test/dir/b2.html] "
        "c.html=http://h.test/dir/c.html");
    // The search goes down into nested levels. A frame without NAME can be found by its SRC as
    // written, and a null name matches nothing.
    EXPECT_EQ(frameset->FindFrame("b2.html"), frameset->ItemAt(1)->Frames()->ItemAt(1));
    EXPECT_EQ(frameset->FindFrame("nothing"), nullptr);
    EXPECT_EQ(frameset->FindFrame(nullptr), nullptr);
    frameset->Dereference();
}

TEST_F(FramesetFixture, ExtraFramesCloseANestedLevelAndAreIgnoredAtTheTop)
{
    // The nested level has one column, which x fills. The frame y finds no room there, so the
    // level is closed and y takes the second outer row. That fills the outer level, and z and w
    // have nowhere to go.
    Build("<frameset rows='1,2'><frameset cols='1'><frame src=x><frame src=y></frameset>"
          "<frame src=z><frame src=w></frameset>");
    FrameList* frameset = TakeFrameset();
    ASSERT_NE(frameset, nullptr);
    EXPECT_EQ(Describe(frameset), "[x=http://h.test/dir/x] y=http://h.test/dir/y");
    frameset->Dereference();
}

TEST_F(FramesetFixture, HandedOutOnceAndOnlyWhenClosed)
{
    // The page is left open, so that the next Build continues the same frameset. Until its end tag
    // arrives there is nothing to hand out.
    Build("<frameset rows='1,2'><frame src=a>", End::Open);
    FrameList* frameset = nullptr;
    EXPECT_FALSE(mDocument->GetFrameset(&frameset));
    Build("<frame src=b></frameset>");
    ASSERT_TRUE(mDocument->GetFrameset(&frameset));
    // The first call has taken the frameset away, so one Dereference is enough at the end.
    EXPECT_FALSE(mDocument->GetFrameset(&frameset));
    frameset->Dereference();
}

TEST_F(FramesetFixture, FramesWithoutSourceAreSkippedAndUnnamedOnesNamed)
{
    // The frame without SRC uses up no row, so p.html lands in the first one. The last row is left
    // empty, which is why its URL is null.
    Build("<frameset rows='1,2,3'><frame name=n><frame src='p.html'><frame src=q.html name=''></frameset>");
    FrameList* frameset = TakeFrameset();
    ASSERT_NE(frameset, nullptr);
    EXPECT_STREQ(frameset->ItemAt(0)->Name(), "p.html");
    // A name written as empty is kept; just a missing one is replaced by the SRC.
    EXPECT_STREQ(frameset->ItemAt(1)->Name(), "");
    EXPECT_EQ(frameset->ItemAt(2)->URL(), nullptr);
    frameset->Dereference();
}

TEST_F(FramesetFixture, FrameAttributes)
{
    Build("<frameset cols='*,*,*'><frame src=a scrolling=no marginwidth=5 marginheight=6>"
          "<frame src=b scrolling=yes><frame src=c scrolling=maybe></frameset>");
    FrameList* frameset = TakeFrameset();
    ASSERT_NE(frameset, nullptr);
    EXPECT_EQ(frameset->ItemAt(0)->Scrolling(), FrameItem::kScrollNo);
    EXPECT_EQ(frameset->ItemAt(0)->MarginWidth(), 5);
    EXPECT_EQ(frameset->ItemAt(0)->MarginHeight(), 6);
    EXPECT_EQ(frameset->ItemAt(1)->Scrolling(), FrameItem::kScrollYes);
    // A SCROLLING value that is neither yes nor no counts as automatic.
    EXPECT_EQ(frameset->ItemAt(2)->Scrolling(), FrameItem::kScrollAuto);
    frameset->Dereference();
}

// Deep nesting stops at the limit; what lies deeper fills the items that exist.
TEST_F(FramesetFixture, NestingIsBounded)
{
    std::string html;
    for (int i = 0; i < 200; i++)
        html += "<frameset rows='1,2'>";
    html += "<frame src=deep>";
    for (int i = 0; i < 200; i++)
        html += "</frameset>";
    Build(html);
    FrameList* frameset = TakeFrameset();
    ASSERT_NE(frameset, nullptr);
    int32 depth = 0;
    // Each level's first row holds the next level, so following first items goes straight down. At
    // the deepest level the first item holds a frame and no list, which ends the loop.
    for (FrameList* level = frameset; level; level = level->FirstItem()->Frames())
        depth++;
    EXPECT_EQ(depth, Document::kMaxFrameNesting);
    frameset->Dereference();
}

TEST_F(FramesetFixture, EqualLayoutsCompareEqual)
{
    const char* html = "<frameset rows='1,*'><frame src=a name=a><frameset cols='50%,50%'><frame src=b><frame src=c>"
                       "</frameset></frameset>";
    Build(html);
    // The reference taken here keeps this frameset alive when the document it came from is torn
    // down below.
    FrameList* first = TakeFrameset();
    TearDown();
    SetUp();
    Build(html);
    FrameList* second = TakeFrameset();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(*first == *second);
    second->ItemAt(1)->Frames()->ItemAt(0)->SetScrolling(FrameItem::kScrollNo);
    EXPECT_FALSE(*first == *second);
    // Puts back the first change, so that the new URL is the one difference left. URLs do not take
    // part in the comparison, while names and scrolling do, the latter even in a nested level.
    second->ItemAt(1)->Frames()->ItemAt(0)->SetScrolling(FrameItem::kScrollAuto);
    second->ItemAt(0)->SetURL("http://elsewhere/");
    EXPECT_TRUE(*first == *second);
    second->ItemAt(0)->SetName(nullptr);
    EXPECT_FALSE(*first == *second);
    first->Dereference();
    second->Dereference();
}

// Drops every FRAME whose SRC holds "ad".
class DropAdFrames : public ContentFilter {
public:
    bool ShouldFilterTag(int16 code, Tag** attributes) override
    {
        // The attribute list may be null for a tag without attributes, and a frame may lack SRC,
        // so both are checked before the text is searched. The match can be anywhere in the SRC.
        Tag* src = *attributes ? (*attributes)->Find(kAttrSrc) : nullptr;
        return code == kTagFrame && src && strstr(src->String(), "ad");
    }
};

class FilteredFramesetFixture : public FramesetFixture {
protected:
    void SetUp() override
    {
        // Has to come first, as it provides the document and the builder that are then joined
        // again, this time with the filter.
        FramesetFixture::SetUp();
        mBuilder->SetDocument(mDocument, new DropAdFrames);
        mDocument->Dereference();
    }
};

// A filtered frame leaves its own level, even a nested one.
TEST_F(FilteredFramesetFixture, FilteredFramesLeaveTheirLevel)
{
    Build("<frameset rows='1,2,3'><frame src=top><frameset cols='1,2,3'><frame src=x><frame src=ad1><frame src=y>"
          "</frameset><frame src=ad2></frameset>");
    FrameList* frameset = TakeFrameset();
    ASSERT_NE(frameset, nullptr);
    // A row that had just been left unfilled would show up as "-=-". Its absence shows that the
    // items themselves were removed, one from the nested level and one from the outer.
    EXPECT_EQ(Describe(frameset), "top=http://h.test/dir/top [x=http://h.test/dir/x y=http://h.test/dir/y]");
    frameset->Dereference();
}

}  // namespace
