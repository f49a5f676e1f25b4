// A new "src" given by a script loads that picture in the image's place.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "draw/Pixels.h"
#include "layout/ImageGlyph.h"
#include "tests/images/GIFWriter.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

std::string WriteGIF(TempDir& folder, const char* name, int32 width, int32 height)
{
    auto bytes = GIFWriter(width, height, RampTable(2)).Frame(SolidFrame(0, 0, width, height, 1)).Trailer().Bytes();
    std::string path = folder.File(name);
    EXPECT_TRUE(WriteTestFile(path, std::string(bytes.begin(), bytes.end())));
    return "file://" + path;
}

// Idles the image until its picture is whole with that width; whether it came.
bool PictureArrives(ImageGlyph* image, Document* document, int32 width)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        image->Idle(document->GetDrawPort());
        Pixels* pixels = image->GetComplete() ? image->GetCompletePixels() : nullptr;
        // The width tells the new picture from the old one. After the src changes from 50 wide to
        // 20, a complete picture that is still 50 wide doesn't count and the loop goes on.
        if (pixels && pixels->GetWidth() == width)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(ImageSource, AScriptsNewSourceLoadsThatPicture)
{
    ScriptEnvironment environment;
    TempDir folder;
    std::string first = WriteGIF(folder, "first.gif", 50, 40);
    std::string second = WriteGIF(folder, "second.gif", 20, 10);
    FakeView view;
    view.url = first;
    ScriptPage page(&view);
    page.Run("document.write('<img name=p src=\"" + first + "\">'); document.close()");
    ASSERT_TRUE(page.document->Lock());
    auto* image = dynamic_cast<ImageGlyph*>(page.document->GetNextImage(nullptr));
    page.document->Unlock();
    ASSERT_NE(image, nullptr);
    // The image may have begun loading while the page was written, so a load is started here only
    // when there is no handle yet.
    if (!image->HasHandle())
        image->Load();
    ASSERT_TRUE(PictureArrives(image, page.document, 50));
    page.Run("document.p.src = '" + second + "'");
    // Read before the image is idled again, so the new address must read back at once and not only
    // when its picture has come.
    EXPECT_EQ(page.Eval("document.p.src"), second);
    EXPECT_TRUE(PictureArrives(image, page.document, 20)) << image->GetSRC();
    EXPECT_TRUE(Recorded().errors.empty()) << Recorded().errors.front();
}

}  // namespace
