// The screen drawing port: which font slot a style takes and when fonts are rebuilt, the
// encoding groups, FONT FACE fonts, and the exact pixels of rectangles, bevels, images,
// blinking and underlined text.

#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "document/DocumentServices.h"
#include "platform/FaceFontList.h"
#include "platform/ZelPixels.h"
#include "tests/platform/PlatformTestSupport.h"
#include "zel/interface/Window.h"

namespace {

// Checks the port from two sides: by asking for its state (slot numbers, cached fonts, metrics)
// and by drawing on a white BitmapCanvas and reading the pixels back. The text tests share
// DrawRun, which sets the blink state, begins drawing, selects the style, then measures and draws,
// in that order. Link underlining depends on a preference callback that reads a global, so the
// global is set before each drawing. The last test needs a shown window, because there the
// background appears through the window's own updates.
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};
constexpr rgb_color kRed = {255, 0, 0, 255};

// Face, colour, link and blink keep the defaults of Style, so the slot depends on these arguments
// alone.
Style MakeStyle(int32 size, bool fixed, bool bold, bool italic, bool superscript, bool subscript)
{
    Style style;
    style.size = uint16(size);
    style.fixed = fixed;
    style.bold = bold;
    style.italic = italic;
    style.superscript = superscript;
    style.subscript = subscript;
    return style;
}

TEST(ZelDrawPortFonts, EachStyleTakesTheSlotOfItsBits)
{
    // A slot is (size - 1) * 32 plus the bits: fixed 1, bold 2, italic 4, superscript 8, subscript
    // 16. Size 7 with all of them gives 6 * 32 + 31 = 223, the highest slot in the table.
    struct Case {
        Style style;
        int32 slot;
    } cases[] = {
        {MakeStyle(1, false, false, false, false, false), 0},
        {MakeStyle(0, false, false, false, false, false), 64},  // size 0 is size 3
        {MakeStyle(3, true, false, false, false, false), 65},
        {MakeStyle(3, false, true, false, false, false), 66},
        {MakeStyle(3, false, false, true, false, false), 68},
        {MakeStyle(3, false, false, false, true, false), 72},
        {MakeStyle(3, false, false, false, false, true), 80},
        {MakeStyle(3, false, false, false, true, true), 88},  // slot 24 of its size block
        {MakeStyle(7, true, true, true, true, true), 223},
        {MakeStyle(12, false, false, false, false, false), 192},  // past 7 reads as 7
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelDrawPort::FontCacheIndex(c.style), c.slot) << "slot " << c.slot;
}

// A separate suite name, because googletest refuses to mix TEST and TEST_F in one suite.
class ZelDrawPortSettings : public FontSettingsTest {};

TEST_F(ZelDrawPortSettings, SuperscriptTakesItsOwnSlotSizeAndShift)
{
    BitmapCanvas canvas(10, 10);
    ZelDrawPort& port = canvas.mPort;
    Style plain = MakeStyle(3, false, false, false, false, false);
    Style up = MakeStyle(3, false, false, false, true, false);
    port.SetStyle(plain);
    // Metrics answer for the current style, so the plain ascent is saved before the style changes.
    float plainAscent = port.GetFontAscent();
    EXPECT_EQ(port.BaselineShift(), 0);
    port.SetStyle(up);
    EXPECT_EQ(port.CurrentFontIndex(), 72);
    // Negative is upwards, as y grows down the page.
    EXPECT_EQ(port.BaselineShift(), -4);
    EXPECT_EQ(port.CachedFontAt(72)->PointSize(), 10);
    // Selecting the superscript leaves the plain font in its own slot.
    EXPECT_EQ(port.CachedFontAt(64)->PointSize(), 12);
    EXPECT_LT(port.GetFontAscent(), plainAscent);
    // Slot fonts report half a pixel more than the cached font's own ascent.
    EXPECT_EQ(port.GetFontAscent(), port.CachedFontAt(72)->Ascent() + 0.5f);
}

TEST_F(ZelDrawPortSettings, OnlyAChangeOfGroupRebuildsTheFonts)
{
    // 20 points differs from the Western size, so the point size read at the end tells which
    // group's settings built the font.
    SetSizes(kCyrillicGroup, 20, 9, 20, 9);
    BitmapCanvas canvas(10, 10);
    ZelDrawPort& port = canvas.mPort;
    port.SetStyle(gDefaultStyle);
    const CachedFont* western = port.CachedFontAt(64);
    ASSERT_NE(western, nullptr);

    port.SetEncoding(10);  // Mac Roman: Western too
    // The same pointer shows that the cached font was kept and not rebuilt at the same size.
    EXPECT_EQ(port.CachedFontAt(64), western);

    port.SetEncoding(16);  // KOI8-R
    EXPECT_EQ(port.EncodingGroup(), kCyrillicGroup);
    ASSERT_NE(port.CachedFontAt(64), nullptr) << "the current style is selected again";
    // The size is compared, not the pointer: a rebuilt font may be allocated at the address of the
    // one it replaces.
    EXPECT_EQ(port.CachedFontAt(64)->PointSize(), 20);
}

TEST(ZelDrawPortEncodings, EveryEncodingMapsToItsGroup)
{
    // The last row is the largest uint32. A number outside the known encodings must still give a
    // usable group, and that is Western.
    struct Case {
        uint32 encoding;
        uint32 group;
    } cases[] = {
        {1, kCentralEuropeanGroup}, {4, kCyrillicGroup}, {16, kCyrillicGroup}, {17, kCyrillicGroup},
        {18, kCyrillicGroup}, {6, kGreekGroup}, {11, kJapaneseGroup}, {12, kJapaneseGroup},
        {13, kJapaneseGroup}, {256, kJapaneseGroup}, {15, kUnicodeGroup}, {258, kUnicodeGroup},
        {10, kWesternGroup}, {14, kWesternGroup}, {0, kWesternGroup}, {2, kWesternGroup},
        {259, kWesternGroup}, {0xFFFFFFFF, kWesternGroup},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelDrawPort::EncodingToEncodingIndex(c.encoding), c.group) << "encoding " << c.encoding;
}

TEST_F(ZelDrawPortSettings, AFaceFontIsSizedFromTheProportionalSettingWhateverTheFixedBit)
{
    // The proportional and fixed settings are far apart, 24 against 8 points, so a face font sized
    // from the wrong one would change the ascent and width checked below.
    SetSizes(kWesternGroup, 24, 9, 8, 8);
    BitmapCanvas canvas(10, 10);
    ZelDrawPort& port = canvas.mPort;
    Style face;
    face.SetFace("DejaVu Sans");
    port.SetStyle(face);
    // A face style bypasses the slot arithmetic and takes one index set aside for face fonts.
    EXPECT_EQ(port.CurrentFontIndex(), ZelDrawPort::kFaceFontIndex);
    float ascent = port.GetFontAscent();
    EXPECT_EQ(ascent, std::ceil(ascent)) << "face fonts have whole-pixel metrics";
    face.fixed = 1;
    port.SetStyle(face);
    EXPECT_EQ(port.GetFontAscent(), ascent);
    EXPECT_EQ(port.BaselineShift(), 0);

    Style plain;
    plain.fixed = 1;
    port.SetStyle(plain);
    float width = port.TextWidth("wide", 4);
    port.SetStyle(face);
    EXPECT_GT(port.TextWidth("wide", 4), width) << "24 points against 8 of the fixed setting";
}

TEST(FaceFonts, TheSharedListIsBounded)
{
    font_height height;
    ZFont font;
    // Each size needs an entry of its own, so this asks for 40 more than the list may hold.
    for (int32 size = 1; size <= FaceFontList::kCapacity + 40; size++)
        FaceFontList::Find("DejaVu Sans", "", size, &font, &height);
    EXPECT_EQ(FaceFontList::Count(), FaceFontList::kCapacity);
    // A full list must still serve a new request, with the font and height filled in for the size
    // asked.
    FaceFontList::Find("DejaVu Sans", "Bold", 17, &font, &height);
    EXPECT_EQ(font.Size(), 17);
    EXPECT_GT(height.ascent, 10);
}

struct RectCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the port they are given.
    void (*draw)(ZelDrawPort& port);
    ZRect painted;  // inclusive; every other pixel of the 24 x 24 canvas stays white
    rgb_color color;
};

// Rectangles passed to the port leave out their right and bottom edges, while the expected ones
// include them. PaintRect(2, 3, 7, 5) therefore covers x 2 to 6 and y 3 to 4, ten pixels.
const RectCase kRectCases[] = {
    {"PaintRect fills its pixels and no more",
        [](ZelDrawPort& port) {
            port.SetColor(0x112233);
            port.PaintRect(ZRect(2, 3, 7, 5));
        },
        ZRect(2, 3, 6, 4), make_color(0x11, 0x22, 0x33)},
    {"InvertRect turns white black",
        [](ZelDrawPort& port) { port.InvertRect(ZRect(0, 0, 4, 4)); }, ZRect(0, 0, 3, 3), kBlack},
    {"EraseRect paints white on any page",
        [](ZelDrawPort& port) {
            // The canvas starts white, so it is painted green first; otherwise an EraseRect that
            // did nothing would pass.
            port.SetColor(0x00FF00);
            port.PaintRect(ZRect(0, 0, 24, 24));
            // The same green goes to SetColors, to show that EraseRect does not take its white
            // from there. The expected rectangle (0, 0, -1, -1) is empty, so the whole canvas must
            // be white.
            port.SetColors(0, 0x00FF00, 0, 0, 0);
            port.EraseRect(ZRect(0, 0, 24, 24));
        },
        ZRect(0, 0, -1, -1), kWhite},
};

TEST(ZelDrawPortPixels, RectanglesCoverExactlyTheirPixels)
{
    for (const RectCase& c : kRectCases) {
        // A new canvas for each case, since the cases change the port's colours.
        BitmapCanvas canvas(24, 24);
        c.draw(canvas.mPort);
        for (int32 y = 0; y < 24; y++) {
            for (int32 x = 0; x < 24; x++) {
                bool inside = c.painted.Contains(ZPoint(float(x), float(y)));
                // Stops at the first wrong pixel instead of reporting up to 576 of them.
                ASSERT_EQ(canvas.Pixel(x, y), inside ? c.color : kWhite) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(ZelDrawPortPixels, AFrameOfPenOneStrokesTheEdgePixelsInside)
{
    BitmapCanvas canvas(24, 24);
    canvas.mPort.SetGray(0);
    canvas.mPort.FrameRect(ZRect(10, 10, 20, 20));
    // The rectangle is drawn in by half a pixel, so that a pen one pixel wide, centred on the
    // line, covers exactly columns and rows 10 and 19.
    EXPECT_EQ(canvas.mPort.MappedRect(), ZRect(10.5, 10.5, 19.5, 19.5));
    // A ring of 10 by 10 pixels: four sides of 10, less the four corners counted twice.
    EXPECT_EQ(canvas.Count(kBlack, ZRect(0, 0, 23, 23)), 36);
    for (auto [x, y] : {std::pair{10, 10}, {19, 10}, {10, 19}, {19, 19}, {15, 10}, {10, 15}})
        EXPECT_EQ(canvas.Pixel(x, y), kBlack) << x << "," << y;
    // Just outside two corners, the middle, and the first pixel inside the ring.
    for (auto [x, y] : {std::pair{9, 9}, {20, 20}, {15, 15}, {11, 11}})
        EXPECT_EQ(canvas.Pixel(x, y), kWhite) << x << "," << y;
}

TEST(ZelDrawPortPixels, ABevelIsDarkAtTheTopLeftAndLightAtTheBottomRight)
{
    BitmapCanvas canvas(16, 12);
    // Covers x 2 to 11 and y 2 to 7. The bottom left corner, (2, 7), belongs to the light edge.
    canvas.mPort.DrawBevel(ZRect(2, 2, 12, 8));
    const rgb_color dark = make_color(176, 176, 176);
    const rgb_color light = make_color(232, 232, 232);
    struct {
        int32 x, y;
        rgb_color color;
    } expected[] = {
        {2, 2, dark}, {2, 6, dark}, {6, 2, dark}, {2, 7, light}, {11, 5, light}, {6, 7, light}, {11, 7, light},
        {6, 5, kWhite}, {1, 1, kWhite}, {12, 8, kWhite},
    };
    for (const auto& e : expected)
        EXPECT_EQ(canvas.Pixel(e.x, e.y), e.color) << e.x << "," << e.y;
    EXPECT_EQ(canvas.mView->HighColor(), kBlack);
}

TEST(ZelDrawPortPixels, APixelBufferIsScaledIntoItsDestination)
{
    ZelPixels pixels(Dither::No);
    ASSERT_TRUE(pixels.Create(2, 2, 32));
    const uint32 colors[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0x808080}};
    for (int32 y = 0; y < 2; y++) {
        uint8* row = pixels.GetLineAddr(y);
        // A staged pixel is four bytes: an unused one, then red, green and blue. 0xFF0000 is
        // written as 0, 255, 0, 0.
        for (int32 x = 0; x < 2; x++, row += 4)
            row[0] = 0, row[1] = uint8(colors[y][x] >> 16), row[2] = uint8(colors[y][x] >> 8), row[3] = uint8(colors[y][x]);
        // Converts the staged row into the bitmap; until then the bitmap does not hold these
        // colours.
        pixels.EndLine(y);
    }
    BitmapCanvas canvas(12, 12);
    // Two by two pixels go into four by four, so each source pixel fills a 2 x 2 block: red covers
    // x and y 4 to 5, grey 6 to 7. Row and column 8 lie outside.
    canvas.mPort.DrawPixels(&pixels, ZRect(0, 0, 2, 2), ZRect(4, 4, 8, 8), PixelTransfer::Opaque,
        DrawCompletion::Synchronous);
    EXPECT_EQ(canvas.Pixel(4, 4), kRed);
    EXPECT_EQ(canvas.Pixel(5, 5), kRed);
    EXPECT_EQ(canvas.Pixel(6, 4), make_color(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(4, 7), kBlue);
    EXPECT_EQ(canvas.Pixel(7, 7), make_color(128, 128, 128));
    EXPECT_EQ(canvas.Pixel(3, 3), kWhite);
    EXPECT_EQ(canvas.Pixel(8, 8), kWhite);
    EXPECT_EQ(canvas.mView->DrawingMode(), Z_OP_OVER) << "the drawing mode is restored";
    EXPECT_EQ(canvas.mView->LowColor(), kWhite);
}

// Draws "MMMM" in a 36-point bold style at (2, 2) and answers the canvas.
std::unique_ptr<BitmapCanvas> DrawRun(const Style& style, int32 blinkSteps, float* width = nullptr,
    float* ascent = nullptr)
{
    // The style has to be set before TextWidth, which measures in the current font, and DrawText
    // takes that width for the run. The y given is the top of the line, so the baseline lies at 2
    // plus the ascent.
    auto canvas = std::make_unique<BitmapCanvas>(240, 60);
    ZelDrawPort& port = canvas->mPort;
    for (int32 i = 0; i < blinkSteps; i++)
        port.AdvanceBlinkState();
    port.BeginDrawing(nullptr);
    port.SetStyle(style);
    float runWidth = port.TextWidth("MMMM", 4);
    port.DrawText(2, 2, "MMMM", 4, runWidth, TextBackground::Transparent);
    if (width)
        *width = runWidth;
    if (ascent)
        *ascent = port.GetFontAscent();
    return canvas;
}

// Large bold letters have strokes wide enough to leave many pixels of the pure text colour, which
// the counts below rely on.
Style BigStyle()
{
    Style style;
    style.size = 7;
    style.bold = 1;
    return style;
}

TEST(ZelDrawPortText, BlinkingTextIsBlueRedOrHiddenByPhaseWhateverItsColour)
{
    Style style = BigStyle();
    // Link and an own colour are set as well, to show that blinking overrides both: the green may
    // not appear in any phase.
    style.blink = 1;
    style.link = 1;
    style.colored = 1;
    style.color = 0x00FF00;
    const ZRect all(0, 0, 239, 59);
    struct {
        int32 phase;
        rgb_color color;  // white: nothing drawn
    } phases[] = {{0, kBlue}, {1, kWhite}, {2, kRed}, {3, kWhite}, {4, kBlue}};
    for (const auto& p : phases) {
        auto canvas = DrawRun(style, p.phase);
        // Whatever is not white was painted, out of 14400 pixels.
        int32 painted = 240 * 60 - canvas->Count(kWhite, all);
        if (p.color == kWhite) {
            EXPECT_EQ(painted, 0) << "phase " << p.phase;
        } else {
            // A lower bound, not an exact count, because smoothed letter edges blend with the
            // white and depend on the font.
            EXPECT_GT(canvas->Count(p.color, all), 100) << "phase " << p.phase;
            EXPECT_EQ(canvas->Count(make_color(0, 255, 0), all), 0) << "phase " << p.phase;
        }
    }
}

TEST(ZelDrawPortText, TheBlinkPhaseRunsThroughFourStatesAndWrapsAround)
{
    ZelDrawPort port;
    std::vector<int32> seen;
    for (int32 i = 0; i < 9; i++) {
        // Read before advancing, so the list starts with the phase of a new port; nine readings
        // cover two full rounds and the wrap into a third.
        seen.push_back(port.BlinkPhase());
        port.AdvanceBlinkPhase();
    }
    EXPECT_EQ(seen, (std::vector<int32>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
}

// A global because the callback that reads it is a lambda without captures and has nowhere else to
// keep the value.
bool gUnderlineLinks = false;

class UnderlinePreference : public testing::Test {
protected:
    void SetUp() override
    {
        mSaved = GetDocumentServices();
        // Starts from a copy of the installed services, so that just the preference lookup is
        // replaced.
        DocumentServices services = mSaved;
        services.getBoolPreference = [](const char* key, bool fallback) {
            return strcmp(key, "UnderlineLinks") == 0 ? gUnderlineLinks : fallback;
        };
        InstallDocumentServices(services);
    }
    // The services are shared by the whole process; without this, later tests would go on reading
    // the test's preference.
    void TearDown() override { InstallDocumentServices(mSaved); }

    DocumentServices mSaved;
};

TEST_F(UnderlinePreference, LinksAreUnderlinedWhenThePreferenceSaysSoAndMarkedTextAlways)
{
    struct Case {
        bool link, underline, preference;
        bool lined;
        rgb_color color;
    } cases[] = {
        {true, false, true, true, kBlue},
        {true, false, false, false, kBlue},
        {false, true, false, true, kBlack},
        {true, true, false, true, kBlue},
        {false, false, true, false, kBlack},
    };
    for (const Case& c : cases) {
        // Set before DrawRun, since the preference has to be in place when the text is drawn.
        gUnderlineLinks = c.preference;
        Style style = BigStyle();
        style.link = c.link;
        style.underline = c.underline;
        float width = 0, ascent = 0;
        auto canvas = DrawRun(style, 0, &width, &ascent);
        // The first pixel row below the baseline: top 2, plus the ascent, plus 1, cut to a whole
        // number.
        int32 row = int32(2 + ascent + 1);
        // The whole row under the baseline, between the run's ends.
        int32 lined = canvas->Count(c.color, ZRect(3, float(row), float(int32(2 + width) - 2), float(row)));
        // The number of pixels in that row, both ends included. A run 100 wide is counted from x 3
        // to 100, which is 98 pixels. The ends are left out of the count.
        int32 span = int32(2 + width) - 2 - 3 + 1;
        // An underline must fill the span without a gap. Without one, less than half is allowed
        // instead of none, as letters may reach into this row.
        if (c.lined)
            EXPECT_EQ(lined, span) << "link " << c.link << " underline " << c.underline << " pref " << c.preference;
        else
            EXPECT_LT(lined, span / 2) << "link " << c.link << " underline " << c.underline << " pref " << c.preference;
        EXPECT_EQ(canvas->mView->HighColor(), kBlack) << "the colour goes back to black";
    }
}

// Without offscreen drawing an opaque page background is the view's own bitmap, repeated
// from the page's origin and scrolling with it.
TEST(ZelDrawPortPixels, TheViewBitmapIsTiledFromThePageOrigin)
{
    ZelPixels tile(Dither::No);
    ASSERT_TRUE(tile.Create(2, 1, 32));
    uint8* row = tile.GetLineAddr(0);
    const uint8 pixels[8] = {0, 255, 0, 0, 0, 0, 0, 255};  // red, blue
    memcpy(row, pixels, sizeof(pixels));
    tile.EndLine(0);

    auto* window = new ZWindow(ZRect(0, 0, 9, 3), "tile", Z_TITLED_WINDOW, 0);
    auto* view = new ZView(window->Bounds(), "page", Z_FOLLOW_ALL, Z_WILL_DRAW);
    ZelDrawPort port;
    window->Lock();
    window->AddChild(view);
    port.SetView(view);
    port.SetViewBitmap(&tile);
    window->Unlock();
    window->Show();
    // The window draws on its own, so pixels are read only once it has gone idle.
    ASSERT_EQ(DisplayTest::WaitUntilIdle(window), Z_OK);
    rgb_color color;
    // The tile is two wide and one high, so even columns are red and odd ones blue in every row.
    for (auto [x, y, expected] : {std::tuple{0, 0, kRed}, {1, 0, kBlue}, {8, 3, kRed}, {9, 2, kBlue}}) {
        ASSERT_TRUE(DisplayTest::ReadPixel(window, x, y, &color));
        // Only the colour matters here; the alpha read from the screen is set to that of the
        // constants.
        color.alpha = 255;
        EXPECT_EQ(color, expected) << x << "," << y;
    }
    window->Lock();
    // Page column 1 now stands at window column 0, and column 1 of the tile is blue.
    view->ScrollTo(1, 0);
    view->Invalidate();
    window->Unlock();
    ASSERT_EQ(DisplayTest::WaitUntilIdle(window), Z_OK);
    ASSERT_TRUE(DisplayTest::ReadPixel(window, 0, 0, &color));
    color.alpha = 255;
    EXPECT_EQ(color, kBlue) << "the tiles move with the page";
    window->Lock();
    // The view stops using the tile while the window is locked, before the window goes and before
    // the tile is destroyed at the end of the test.
    port.SetViewBitmap(nullptr);
    window->Quit();
}

}  // namespace
