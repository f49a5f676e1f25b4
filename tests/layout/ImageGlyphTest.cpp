// The image glyph: its size from attributes and picture, borders, floating space, the boxes
// of pictures not shown, how long it holds layout back, and its updates.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "draw/Pixels.h"
#include "html/HTMLTags.h"
#include "images/Image.h"
#include "layout/ImageGlyph.h"
#include "tests/draw/RecordingDrawPort.h"
#include "tests/images/GIFWriter.h"
#include "tests/images/WorkerDouble.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualClock.h"

namespace {

std::unique_ptr<ImageGlyph> NewImage()
{
    return std::make_unique<ImageGlyph>(nullptr, ImageCacheFlag::Normal, nullptr, nullptr);
}

// A glyph that stands for the link an image is in.
class LinkStandIn : public Glyph {};

class ImageGlyphFileTest : public testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(mWorker->WaitForConsumersToEnd());
        mWorker->Stop();
    }

    // A glyph showing a 50 x 40 GIF file, idled until the picture is complete.
    std::unique_ptr<ImageGlyph> LoadPicture(const char* attributes)
    {
        auto bytes = GIFWriter(50, 40, RampTable(2)).Frame(SolidFrame(0, 0, 50, 40, 1)).Trailer().Bytes();
        std::string path = mDir.File("picture.gif");
        EXPECT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
        auto glyph = std::make_unique<ImageGlyph>(nullptr, ImageCacheFlag::Normal, mWorker->Messenger(), nullptr);
        if (strstr(attributes, "WIDTH=100"))
            glyph->SetAttribute(kAttrWidth, 100, false);
        glyph->SetAttributeStr(kAttrSrc, ("file://" + path).c_str());
        glyph->Load();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!glyph->GetComplete() && std::chrono::steady_clock::now() < end) {
            glyph->Idle(&mPort);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(glyph->GetComplete());
        return glyph;
    }

    TempDir mDir;
    RecordingDrawPort mPort;
    WorkerDouble* mWorker = new WorkerDouble;
};

TEST_F(ImageGlyphFileTest, AGivenWidthIsKeptAndTheHeightComesFromThePicture)
{
    std::unique_ptr<ImageGlyph> glyph = LoadPicture("WIDTH=100");
    glyph->Layout(&mPort);
    EXPECT_EQ(100, glyph->GetWidth());
    EXPECT_EQ(40, glyph->GetHeight());
    ASSERT_NE(nullptr, glyph->GetCompletePixels());
    EXPECT_EQ(50, glyph->GetCompletePixels()->GetWidth());
}

// The decoder's changes reach the glyph in picture coordinates and leave it in document
// coordinates once the glyph has its place.
TEST_F(ImageGlyphFileTest, UpdatesAreHandedOutWhereThePictureStands)
{
    std::unique_ptr<ImageGlyph> glyph = LoadPicture("");
    glyph->Layout(&mPort);
    glyph->SetLeft(30);
    glyph->SetTop(7);
    UpdateRegion update;
    ASSERT_TRUE(glyph->GetUpdate(update));
    ZRect rect;
    update.GetRect(rect);
    EXPECT_EQ(ZRect(30, 7, 80, 47), rect);
    EXPECT_FALSE(glyph->GetUpdate(update));
    mPort.Clear();
    glyph->Draw(&mPort);
    EXPECT_EQ(1u, mPort.Calls("DrawPixels").size());
}

struct SizeCase {
    const char* name;
    std::vector<std::pair<int32, int32>> attributes;
    bool inLink;
    float width, height;  // after Layout, the picture being 20 x 10
};

TEST(ImageGlyphTest, BorderAndSpaceSurroundThePicture)
{
    const SizeCase cases[] = {
        {"plain", {}, false, 20, 10},
        {"in a link", {}, true, 24, 14},
        {"in a link without border", {{kAttrBorder, 0}}, true, 20, 10},
        {"BORDER without number", {{kAttrBorder, -1}}, false, 22, 12},
        {"HSPACE and VSPACE", {{kAttrHSpace, 5}, {kAttrVSpace, 1}}, false, 30, 12},
        {"ALIGN=LEFT floats with space 3", {{kAttrAlign, kValueLeft}}, false, 26, 10},
        {"ALIGN=RIGHT keeps a given space", {{kAttrAlign, kValueRight}, {kAttrHSpace, 0}}, false, 20, 10},
        {"the largest WIDTH and HEIGHT are bounded", {{kAttrWidth, 2147483647}, {kAttrHeight, 2147483647}}, false, 32767,
            32767},
        {"sizes just above the bound", {{kAttrWidth, 32768}, {kAttrHeight, 40000}}, false, 32767, 32767},
    };
    LinkStandIn link;
    RecordingDrawPort port;
    for (const SizeCase& c : cases) {
        std::unique_ptr<ImageGlyph> glyph = NewImage();
        glyph->SetAttribute(kAttrWidth, 20, false);
        glyph->SetAttribute(kAttrHeight, 10, false);
        for (auto [code, value] : c.attributes)
            glyph->SetAttribute(code, value, false);
        if (c.inLink)
            glyph->SetAnchor(&link);
        glyph->Layout(&port);
        EXPECT_EQ(c.width, glyph->GetWidth()) << c.name;
        EXPECT_EQ(c.height, glyph->GetHeight()) << c.name;
        bool aligned = !c.attributes.empty() && c.attributes[0].first == kAttrAlign;
        EXPECT_EQ(aligned, glyph->Floating()) << c.name;
    }
}

TEST(ImageGlyphTest, ALinkedImageBordersInLinkColoursAndShowsPressing)
{
    LinkStandIn link;
    RecordingDrawPort port;
    port.SetColors(0, 0xFFFFFF, 0x0000FF, 0x800080, 0xFF0000);
    std::unique_ptr<ImageGlyph> glyph = NewImage();
    glyph->SetAttribute(kAttrWidth, 20, false);
    glyph->SetAttribute(kAttrHeight, 10, false);
    glyph->SetAnchor(&link);
    glyph->Layout(&port);
    port.Clear();
    glyph->DrawBorder(false, &port);
    glyph->Hilite(1, &port);
    EXPECT_EQ((std::vector<std::string>{"SetColor 0 0 255", "PenSize 2 2", "FrameRect 0 0 24 14", "PenSize 1 1",
                  "SetColor 0 0 0", "SetColor 255 0 0", "PenSize 2 2", "FrameRect 0 0 24 14", "PenSize 1 1",
                  "SetColor 0 0 0"}),
        port.Drawing());
}

TEST(ImageGlyphTest, PicturesNotShownAreBoxesWithTheirName)
{
    RecordingDrawPort port;
    // Aborted before loading: 16 x 16, too narrow for text.
    std::unique_ptr<ImageGlyph> aborted = NewImage();
    aborted->SetAttributeStr(kAttrSrc, "http://h/pics/cat.gif");
    EXPECT_FALSE(aborted->Abort());
    EXPECT_TRUE(aborted->IsDead());
    aborted->Idle(&port);
    EXPECT_EQ(16, aborted->GetWidth());
    aborted->Draw(&port);
    EXPECT_TRUE(port.Calls("DrawText").empty());

    // A failed image of 80 x 14: the dead colour, named by its file, else by its ALT.
    port.Clear();
    std::unique_ptr<ImageGlyph> named = NewImage();
    named->SetAttributeStr(kAttrSrc, "http://h/pics/cat.gif");
    named->SetAttribute(kAttrWidth, 80, false);
    named->SetAttribute(kAttrHeight, 14, false);
    named->Abort();
    named->Draw(&port);
    EXPECT_EQ(1u, port.Calls("SetColor 203 203 255").size());
    // The name sits 4 right of and 2 below the painted rectangle inside the frame.
    EXPECT_EQ((std::vector<std::string>{"DrawText 5 3 'cat.gif' 56 transparent"}), port.Calls("DrawText"));
    named->SetAttributeStr(kAttrAlt, "A cat");
    port.Clear();
    named->Draw(&port);
    EXPECT_EQ((std::vector<std::string>{"DrawText 5 3 'A cat' 40 transparent"}), port.Calls("DrawText"));

    // Below 38 pixels wide a box shows no name.
    for (int32 width : {36, 37, 38}) {
        port.Clear();
        std::unique_ptr<ImageGlyph> narrow = NewImage();
        narrow->SetAttributeStr(kAttrAlt, "A");
        narrow->SetAttribute(kAttrWidth, width, false);
        narrow->SetAttribute(kAttrHeight, 14, false);
        narrow->Abort();
        narrow->Draw(&port);
        EXPECT_EQ(width >= 38 ? 1u : 0u, port.Calls("DrawText").size()) << width;
    }
}

class ImageGlyphWaitTest : public VirtualClockTest {};

// Layout waits for a picture's size at most a second after it first asked.
TEST_F(ImageGlyphWaitTest, AnUnknownSizeHoldsLayoutForOneSecond)
{
    std::unique_ptr<ImageGlyph> glyph = NewImage();
    glyph->Reset();
    mClock.Advance(1'000'000);
    EXPECT_TRUE(glyph->ReadyForLayout());  // a reset glyph's wait began long ago
    // Waiting starts at the first question.
    std::unique_ptr<ImageGlyph> waiting = NewImage();
    EXPECT_FALSE(waiting->ReadyForLayout());
    mClock.Advance(999'999);
    EXPECT_FALSE(waiting->ReadyForLayout());
    mClock.Advance(2);
    EXPECT_TRUE(waiting->ReadyForLayout());
    EXPECT_TRUE(waiting->ReadyForLayout());
}

TEST(ImageGlyphBreakTest, NamesBreakAfterBlanksThenMarksThenAnywhere)
{
    RecordingDrawPort port;
    struct Case {
        const char* text;
        float width;
        bool noForce;
        int32 count;
    };
    const Case cases[] = {
        {"a cat on a mat", 60, true, 6},   // "a cat on" is 64 wide; "a cat" fits in 60
        {"long/path-name", 90, true, 10},  // after '-': "long/path-" is 80 wide
        {"abcdefgh", 30, true, 0},
        {"abcdefgh", 30, false, 4},
        {"abc", 100, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, BreakText(c.text, int32(strlen(c.text)), c.width, c.noForce, &port)) << c.text;
}

}  // namespace
