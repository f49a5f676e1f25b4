// Links: the hit region gathered from the glyphs laid out between a link's two glyphs, its
// highlight, visited text, and the URL a click goes to, also through image maps.

#include <gtest/gtest.h>

#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "layout/AnchorEndGlyph.h"
#include "layout/AnchorGlyph.h"
#include "layout/ImageGlyph.h"
#include "layout/ImageMap.h"
#include "layout/InputGlyph.h"
#include "tests/layout/LayoutTestSupport.h"

namespace {

// A document with working image maps whose locks succeed at once. It logs handler texts instead of
// running them, so tests can compare what would have run and in which order.
class MapsDocument : public AnchorDocument {
public:
    bool LockDocAndWindow() override { return true; }
    void UnlockDocAndWindow() override {}
    void InitJavaScript() override { inits++; }
    bool ExecuteHandler(const char* text) override
    {
        ran.push_back(text);
        return true;
    }
    // The cast holds because AddMap is what fills the list, and it adds nothing but ImageMap
    // objects.
    ImageMap* GetImageMaps() override { return static_cast<ImageMap*>(maps.First()); }

    ~MapsDocument()
    {
        // Each map is unlinked before it is deleted, so the list does not point at a freed
        // element; First returns null once the list is empty.
        while (CLinkable* map = maps.First()) {
            maps.Remove(map);
            delete map;
        }
    }
    ImageMap* AddMap(const char* name)
    {
        // The document owns the map from here on and deletes it in its destructor; the returned
        // pointer is for adding areas.
        auto* map = new ImageMap(name);
        maps.Add(map);
        return map;
    }

    CLinkedList maps;
    std::vector<std::string> ran;
    int32 inits = 0;
};

class AnchorGlyphTest : public LayoutFixture {
protected:
    AnchorGlyph* AddLink(const char* href)
    {
        auto* anchor = new AnchorGlyph(&mDocument);
        // The link is set before the glyph joins the page, so it is already known when the glyphs
        // after it are laid out.
        anchor->SetAttributeStr(kAttrHref, href);
        return Add(anchor);
    }

    ImageGlyph* NewImage(float width, float height)
    {
        auto* image = new ImageGlyph(nullptr, ImageCacheFlag::Normal, nullptr, nullptr);
        // The size comes from the attributes, so no picture has to be loaded; int32 drops any
        // fraction.
        image->SetAttribute(kAttrWidth, int32(width), false);
        image->SetAttribute(kAttrHeight, int32(height), false);
        return image;
    }

    MapsDocument mDocument;
};

TEST_F(AnchorGlyphTest, TheRegionGathersTheLinksTextAndMovesWithIt)
{
    Style link;
    link.link = 1;
    AddText("before ");
    AnchorGlyph* anchor = AddLink("http://example.com/");
    AddText("linked", Glyph::kBreakNone, link);
    Add(new AnchorEndGlyph);
    AddText(" after");
    LayOut(600);
    ZRect bounds;
    anchor->GetAnchorBounds(&bounds);
    EXPECT_EQ(ZRect(7 * 8, 0, 13 * 8, 12), bounds);
    // The left and top edges belong to the region and the right edge does not: x = 56 hits, 103.5
    // still hits, 104 misses.
    EXPECT_TRUE(anchor->Clicked(7 * 8, 0));
    EXPECT_TRUE(anchor->Clicked(13 * 8 - 0.5f, 11.5f));
    EXPECT_FALSE(anchor->Clicked(13 * 8, 5));
    EXPECT_FALSE(anchor->Clicked(10, 5));
    // The region moves by whole pixels, rounded to the nearest: 10.4 becomes 10 and 20.6 becomes
    // 21, which takes the bottom from 12 to 33.
    anchor->OffsetBy(ZPoint(10.4f, 20.6f));
    anchor->GetAnchorBounds(&bounds);
    EXPECT_EQ(ZRect(7 * 8 + 10, 21, 13 * 8 + 10, 33), bounds);
}

TEST_F(AnchorGlyphTest, ANamedAnchorWithoutHREFGathersNothing)
{
    auto* anchor = Add(new AnchorGlyph(&mDocument));
    anchor->SetAttributeStr(kAttrName, "part%202");
    AddText("named");
    Add(new AnchorEndGlyph);
    LayOut(600);
    // The name is stored decoded, with %20 turned into a space.
    EXPECT_STREQ("part 2", anchor->GetName());
    // The point lies on the text "named", which covers 0 to 40, so it would hit if the glyphs had
    // been gathered.
    EXPECT_FALSE(anchor->Clicked(8, 5));
}

// <a href=x><select type=image>...</select> text</a>: the list is no picture, so the link
// keeps its region, answers clicks on its text and inverts itself.
TEST_F(AnchorGlyphTest, AControlOfTypeImageIsNoPictureOfTheLink)
{
    AnchorGlyph* anchor = AddLink("http://h/a");
    auto* list = Add(new InputGlyph(nullptr, nullptr, InputKind::Shown));
    list->SetType(InputGlyph::kTypeSelect);
    list->SetAttribute(kAttrType, kValueImage, false);
    // Makes sure of the premise: the list does report itself as an image because of its type
    // attribute, so the anchor must look at more than that.
    ASSERT_TRUE(list->IsImage());
    AddText("link");
    Add(new AnchorEndGlyph);
    LayOut(600);
    EXPECT_FALSE(anchor->IsImageMap());
    EXPECT_TRUE(anchor->Clicked(2, 2));
    ZString url, target;
    anchor->GetURL(url, target);
    EXPECT_STREQ("http://h/a", url.String());
    // Drops what layout may have recorded, so that the count below belongs to Hilite.
    mPort.Clear();
    anchor->Hilite(1, &mPort);
    EXPECT_EQ(1u, mPort.Calls("InvertRgn").size());
}

TEST_F(AnchorGlyphTest, HighlightInvertsTheRegionOncePerChange)
{
    AnchorGlyph* anchor = AddLink("x");
    AddText("link");
    Add(new AnchorEndGlyph);
    LayOut(600);
    mPort.Clear();
    anchor->Hilite(1, &mPort);
    // The link is already highlighted. Inverting again would undo the highlight on screen, so the
    // repeated state must draw nothing.
    anchor->Hilite(1, &mPort);
    EXPECT_EQ(1u, mPort.Calls("InvertRgn").size());
    anchor->Hilite(0, &mPort);
    // The port was not cleared in between, so 2 is the total: one inversion on, one off.
    EXPECT_EQ(2u, mPort.Calls("InvertRgn").size());
}

// The text after an image in the link is still the link's; the first text that is no link
// text ends it.
TEST_F(AnchorGlyphTest, VisitedMarksTheLinkTextAcrossAnImage)
{
    Style link;
    link.link = 1;
    AnchorGlyph* anchor = AddLink("x");
    TextGlyph* first = AddText("one", Glyph::kBreakNone, link);
    Add(NewImage(4, 4));
    TextGlyph* second = AddText("two", Glyph::kBreakNone, link);
    TextGlyph* plain = AddText("three");
    // Has the link style again but comes after plain text, so it belongs to no run that starts at
    // this anchor and must stay unvisited.
    TextGlyph* later = AddText("four", Glyph::kBreakNone, link);
    anchor->SetVisited(true);
    EXPECT_TRUE(first->GetStyle()->visited);
    EXPECT_TRUE(second->GetStyle()->visited);
    EXPECT_FALSE(plain->GetStyle()->visited);
    EXPECT_FALSE(later->GetStyle()->visited);
}

struct URLCase {
    const char* name;
    bool isMap;
    const char* usemap;
    const char* expectedURL;
    const char* expectedTarget;
};

// The image is 100 x 100 at (0, 0); the click is at (12.7, 30.2) inside it.
TEST_F(AnchorGlyphTest, AClickGoesThroughTheImageMapOrToTheServer)
{
    // The click's fractions are dropped when it is sent to the server: 12.7 and 30.2 become
    // "?12,30". A usemap that leads to no map falls back to this form even without ismap, and an
    // area that answers replaces both the URL and the target.
    const URLCase cases[] = {
        {"plain link", false, "", "http://h/a", "main"},
        {"server-side map", true, "", "http://h/a?12,30", "main"},
        {"map that answers", false, "#m", "http://h/area", "side"},
        {"map of another name", false, "#other", "http://h/a?12,30", "main"},
        {"map without '#'", false, "m", "http://h/a?12,30", "main"},
    };
    // Two maps share the name "m". The click is outside this one's area of 50 to 60 but inside 10
    // to 20 by 10 to 40 of the second, so the search must go on after a map of the right name that
    // has no answer.
    ImageMap* missing = mDocument.AddMap("m");
    missing->AddArea(kValueRect, "50,50,60,60", "http://h/never", "");
    ImageMap* second = mDocument.AddMap("m");
    second->AddArea(kValueRect, "10,10,20,40", "http://h/area", "side");
    for (const URLCase& c : cases) {
        AnchorGlyph anchor(&mDocument);
        anchor.SetAttributeStr(kAttrHref, "http://h/a");
        anchor.SetAttributeStr(kAttrTarget, "main");
        std::unique_ptr<ImageGlyph> image(NewImage(100, 100));
        // The attribute counts by being present; its value of 0 does not switch it off.
        if (c.isMap)
            image->SetAttribute(kAttrIsMap, 0, false);
        image->SetAttributeStr(kAttrUseMap, c.usemap);
        anchor.AddGlyph(image.get());
        // Must come before GetURL, which takes no point: the coordinates in the URL are those of
        // the last click tested.
        EXPECT_TRUE(anchor.Clicked(12.7f, 30.2f)) << c.name;
        ZString url, target;
        anchor.GetURL(url, target);
        EXPECT_STREQ(c.expectedURL, url.String()) << c.name;
        EXPECT_STREQ(c.expectedTarget, target.String()) << c.name;
    }
}

TEST_F(AnchorGlyphTest, HandlersRunThroughTheDocument)
{
    AnchorGlyph anchor(&mDocument);
    // Without a handler there is nothing to run, and the call says so with false.
    EXPECT_FALSE(anchor.MouseEnter());
    anchor.SetAttributeStr(kAttrOnMouseOver, "over()");
    anchor.SetAttributeStr(kAttrOnClick, "click()");
    // JavaScript is set up as handlers are assigned, once for each of the two, before either has
    // run.
    EXPECT_EQ(2, mDocument.inits);
    EXPECT_TRUE(anchor.MouseEnter());
    EXPECT_FALSE(anchor.MouseLeave());
    EXPECT_TRUE(anchor.ExecuteOnClickScript());
    EXPECT_EQ((std::vector<std::string>{"over()", "click()"}), mDocument.ran);
}

}  // namespace
