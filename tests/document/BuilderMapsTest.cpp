// Client-side image maps as the builder makes them from MAP and AREA.

#include <gtest/gtest.h>

#include "document/GlyphFactories.h"
#include "layout/ImageMap.h"
#include "layout/PageAnchor.h"
#include "tests/document/BuilderTestSupport.h"

namespace {

// Builds small pages holding MAP and AREA tags and asks the resulting maps which link and target
// lie under a point. The fixture walks the document's chain of maps into a vector, so tests can
// count them and index them in page order. Points are chosen so that a single area can answer, or
// none, in which case the lookup gives null.
class BuilderMaps : public BuilderFixture {
protected:
    std::vector<ImageMap*> Maps()
    {
        std::vector<ImageMap*> maps;
        for (ImageMap* map = mDocument->GetImageMaps(); map; map = static_cast<ImageMap*>(map->Next()))
            maps.push_back(map);
        return maps;
    }
};

TEST_F(BuilderMaps, AreasWithHREFAreResolvedAndTakeTheBaseTarget)
{
    Build("<base target=frame1><map name=nav>"
          "<area shape=rect coords='0,0,10,10' href=a.html>"
          "<area shape=circle coords='20,20,5' href=b.html target=side>"
          "<area coords='30,30,40,40'>"
          "<area shape=poly coords='0,50,10,50,0,60' href=/c.html>"
          "</map><area coords='0,0,100,100' href=outside.html>");
    std::vector<ImageMap*> maps = Maps();
    ASSERT_EQ(1u, maps.size());
    ImageMap* map = maps[0];
    EXPECT_STREQ("nav", map->GetName());
    EXPECT_STREQ("http://h.test/dir/a.html", map->GetHREF(5, 5));
    EXPECT_STREQ("frame1", map->GetTarget(5, 5));
    // (21,19) is about 1.4 from the centre (20,20), well within the radius of 5.
    EXPECT_STREQ("http://h.test/dir/b.html", map->GetHREF(21, 19));
    EXPECT_STREQ("side", map->GetTarget(21, 19));
    EXPECT_EQ(nullptr, map->GetHREF(35, 35)) << "an AREA without HREF adds nothing";
    // The triangle's slanted side runs from (10,50) to (0,60), so (2,52) lies inside it. The
    // leading slash resolves against the host, which drops /dir/.
    EXPECT_STREQ("http://h.test/c.html", map->GetHREF(2, 52));
    EXPECT_EQ(nullptr, map->GetHREF(50, 50)) << "an AREA outside MAP belongs to no map";
}

TEST_F(BuilderMaps, AMapWithoutNameIsNotKeptAndANewMapClosesTheLast)
{
    // The second map is never closed: the third MAP tag ends it, and the third itself is ended by
    // the end of the page. Both areas cover the same square, so only the map asked decides the
    // answer.
    Build("<map><area coords='0,0,9,9' href=x.html></map>"
          "<map name=one><area coords='0,0,9,9' href=one.html>"
          "<map name=two><area coords='0,0,9,9' href=two.html>");
    std::vector<ImageMap*> maps = Maps();
    ASSERT_EQ(2u, maps.size());
    EXPECT_STREQ("http://h.test/dir/one.html", maps[0]->GetHREF(1, 1));
    EXPECT_STREQ("http://h.test/dir/two.html", maps[1]->GetHREF(1, 1));
}

}  // namespace

namespace {

// With the real link and image glyphs, a click on a USEMAP image goes where the document's
// map sends it, and outside every area to the server-side form of the link.
class BuilderRealGlyphs : public BuilderFixture {
protected:
    DocumentServices Services() override
    {
        DocumentServices services = FakeServices();
        SetGlyphFactories(services);
        return services;
    }
};

TEST_F(BuilderRealGlyphs, AUseMapImageClickGoesThroughTheDocumentsMap)
{
    Build("<map name=m><area coords='0,0,10,10' href=in.html target=side></map>"
          "<a href=srv.cgi><img src=pic.gif usemap=#m width=50 height=20 border=0></a>");
    Glyph* image = mDocument->GetNextImage(nullptr);
    Glyph* link = mDocument->GetNextAnchor(nullptr);
    ASSERT_NE(nullptr, image);
    ASSERT_NE(nullptr, link);
    // Layout hands the finished line's glyphs to the link, the image among them.
    mDocument->Lock();
    mDocument->Layout(640);
    ZRect band(0, 0, 640, 1440);
    mDocument->Idle(&band);
    mDocument->Unlock();
    ZRect bounds;
    image->GetBounds(&bounds);
    ZString url, target;
    // Clicked has to come before GetURL, because the point clicked decides the URL and target the
    // link then reports. Here (4,4) falls in the 10 by 10 area.
    ASSERT_TRUE(link->Clicked(bounds.left + 4, bounds.top + 4));
    PageAnchor::Of(link)->GetURL(url, target);
    EXPECT_STREQ("http://h.test/dir/in.html", url.String());
    EXPECT_STREQ("side", target.String());
    // (30.6,12.2) is outside the area, so the link's own HREF is used with the point appended.
    // Fractions are cut off, not rounded: 30.6 gives 30.
    ASSERT_TRUE(link->Clicked(bounds.left + 30.6f, bounds.top + 12.2f));
    PageAnchor::Of(link)->GetURL(url, target);
    EXPECT_STREQ("http://h.test/dir/srv.cgi?30,12", url.String());
}

}  // namespace
