// Clipboards: shared by name inside the process, changed only by Commit, and mirrored to the
// display's clipboard when one is installed.

#include <string>

#include <gtest/gtest.h>

#include "zel/app/ZClipboard.h"

namespace {

std::string TextIn(ZClipboard& clipboard)
{
    EXPECT_TRUE(clipboard.Lock());
    std::string text = ZClipboard::TextOf(*clipboard.Data());
    clipboard.Unlock();
    return text;
}

void Put(ZClipboard& clipboard, const std::string& text)
{
    ASSERT_TRUE(clipboard.Lock());
    clipboard.Clear();
    ZClipboard::SetText(clipboard.Data(), text.data(), int32(text.size()));
    clipboard.Commit();
    clipboard.Unlock();
}

TEST(Clipboards, ClipboardsOfOneNameShareCommittedData)
{
    ZClipboard writer("shared-test");
    ZClipboard reader("shared-test");
    ZClipboard other("other-test");
    uint32 commits = reader.CountCommits();
    Put(writer, "first");
    EXPECT_EQ(TextIn(reader), "first");
    EXPECT_EQ(TextIn(other), "");
    EXPECT_EQ(reader.CountCommits(), commits + 1);

    // Changes without Commit stay with the clipboard that made them, and Revert drops them.
    ASSERT_TRUE(writer.Lock());
    ZClipboard::SetText(writer.Data(), "draft", 5);
    EXPECT_EQ(ZClipboard::TextOf(*writer.Data()), "draft");
    writer.Revert();
    EXPECT_EQ(ZClipboard::TextOf(*writer.Data()), "first");
    ZClipboard::SetText(writer.Data(), "dropped", 7);
    writer.Unlock();
    EXPECT_EQ(TextIn(reader), "first");

    EXPECT_EQ(writer.Data(), nullptr);  // not locked
    EXPECT_EQ(writer.Commit(), Z_NOT_ALLOWED);
    EXPECT_EQ(writer.Clear(), Z_NOT_ALLOWED);
}

// Stands in for a display's clipboard.
class FakeDisplayClipboard : public SystemClipboard {
public:
    void PutText(const std::string& text) override { mText = text, mHas = true, mPuts++; }
    bool GetText(std::string* text) override
    {
        *text = mText;
        return mHas;
    }

    std::string mText;
    bool mHas = false;
    int mPuts = 0;
};

TEST(Clipboards, TheSystemClipboardMirrorsTheDisplays)
{
    FakeDisplayClipboard display;
    ZClipboard::SetSystemClipboard(&display);
    ZClipboard system("system");
    Put(system, "from us");
    EXPECT_EQ(display.mText, "from us");
    EXPECT_EQ(display.mPuts, 1);

    display.mText = "from another program";
    EXPECT_EQ(TextIn(system), "from another program");
    EXPECT_EQ(TextIn(*z_clipboard), "from another program");

    // Other clipboards never reach the display.
    ZClipboard named("private-test");
    Put(named, "private");
    EXPECT_EQ(display.mPuts, 1);
    ZClipboard::SetSystemClipboard(nullptr);
    display.mText = "unseen";
    EXPECT_EQ(TextIn(system), "from another program");
}

}  // namespace
