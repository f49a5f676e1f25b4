// Labelled text fields, string views, boxes and scroll views in a window.

#include <cmath>

#include <gtest/gtest.h>

#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/Box.h"
#include "zel/interface/Button.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/ScrollView.h"
#include "zel/interface/StringView.h"
#include "zel/interface/TextControl.h"
#include "zel/interface/TextView.h"

namespace {

// Two text fields and a button that report to one recorder. The fields differ on purpose: "user"
// has a label and no message of its own, "url" has no label but a text, an invocation message and
// a modification message.
class TextControls : public testing::Test {
protected:
    void SetUp() override
    {
        mUser = new ZTextControl(ZRect(10, 10, 250, 34), "user", "Username", "", nullptr);
        mUrl = new ZTextControl(ZRect(10, 40, 250, 64), "url", "", "start", new ZMessage('go  '));
        mUrl->SetModificationMessage(new ZMessage('edit'));
        mOk = new ZButton(ZRect(10, 80, 90, 105), "ok", "OK", new ZMessage('okay'));
        // The casts give the braced list one element type; ZTextControl* and ZButton* side by side
        // would not let the loop deduce one.
        for (ZControl* control : {static_cast<ZControl*>(mUser), static_cast<ZControl*>(mUrl),
                                  static_cast<ZControl*>(mOk)})
            control->SetTarget(mWindow.Recorder());
        mWindow.Show({mUser, mUrl, mOk});
        mWindow.Locked([this] { mOk->MakeDefault(true); return 0; });
    }

    // Names the control that has the focus. Inside a text field the focus is on the inner text
    // view, so the parent's name is the useful one; the button is a direct child of the window,
    // has no parent view and gives its own name. The result is empty when nothing has the focus.
    std::string FocusName()
    {
        return mWindow.Locked([this] {
            ZView* focus = mWindow->CurrentFocus();
            if (focus == nullptr)
                return std::string();
            ZView* control = focus->Parent();
            return std::string(control != nullptr ? control->Name() : focus->Name());
        });
    }

    ControlWindow mWindow;
    ZTextControl* mUser = nullptr;
    ZTextControl* mUrl = nullptr;
    ZButton* mOk = nullptr;
};

TEST_F(TextControls, TheLabelSetsTheDividerAndClickingFocusesTheField)
{
    mWindow.Locked([this] {
        // The divider is the label's width rounded up to a whole pixel plus a gap of 5; without a
        // label there is no gap either.
        EXPECT_EQ(mUser->Divider(), std::ceil(mUser->StringWidth("Username")) + 5);
        EXPECT_EQ(mUrl->Divider(), 0);
        EXPECT_GE(mUser->TextView()->Frame().left, mUser->Divider());
        return 0;
    });
    DisplayTest::Click(mWindow.Get(), ZPoint(200, 22));
    mWindow.Idle();
    EXPECT_EQ(FocusName(), "user");
    DisplayTest::TypeKey(mWindow.Get(), "b");
    DisplayTest::TypeKey(mWindow.Get(), "o");
    mWindow.Idle();
    EXPECT_EQ(mWindow.Locked([this] { return std::string(mUser->Text()); }), "bo");
}

TEST_F(TextControls, TabMovesBetweenFieldsAndSelectsTheirText)
{
    mWindow.Locked([this] { mUser->MakeFocus(); return 0; });
    DisplayTest::TypeKey(mWindow.Get(), "\t");
    mWindow.Idle();
    EXPECT_EQ(FocusName(), "url");
    // Starting from -1 keeps values that were never written from passing as the expected 0 and 5,
    // the byte range of "start".
    int32 start = -1, end = -1;
    mWindow.Locked([&] { mUrl->TextView()->GetSelection(&start, &end); return 0; });
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    DisplayTest::TypeKey(mWindow.Get(), "\t");
    mWindow.Idle();
    EXPECT_EQ(FocusName(), "ok");
    DisplayTest::TypeKey(mWindow.Get(), "\t", Z_SHIFT_KEY);
    mWindow.Idle();
    EXPECT_EQ(FocusName(), "url");
    EXPECT_EQ(mWindow.Locked([this] { return std::string(mUrl->Text()); }), "start");
}

TEST_F(TextControls, EnterSendsTheFieldsMessageOrPressesTheDefaultButton)
{
    mWindow.Locked([this] { mUrl->MakeFocus(); return 0; });
    DisplayTest::TypeKey(mWindow.Get(), "x");
    DisplayTest::TypeKey(mWindow.Get(), "\n");
    std::vector<ZMessage> sent = mWindow.Sent();
    ASSERT_EQ(sent.size(), 3u);  // the selection replaced: a deletion and an insertion
    EXPECT_EQ(sent[0].what, 'edit');
    EXPECT_EQ(sent[1].what, 'edit');
    EXPECT_EQ(sent[2].what, 'go  ');
    EXPECT_EQ(mWindow.Locked([this] { return std::string(mUrl->Text()); }), "x");

    // This field was built with a null message, so Enter falls through to the default button and
    // its 'okay' arrives instead.
    mWindow.Locked([this] { mUser->MakeFocus(); return 0; });
    DisplayTest::TypeKey(mWindow.Get(), "\n");
    // Only one message is expected here although three came before, so the test relies on Sent()
    // handing out each message once.
    sent = mWindow.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, 'okay');
    EXPECT_EQ(mWindow.Locked([this] { return std::string(mUser->Text()); }), "");
}

TEST_F(TextControls, ADisabledFieldTakesNoInputOrFocus)
{
    mWindow.Locked([this] { mUser->SetEnabled(false); mUrl->MakeFocus(); return 0; });
    DisplayTest::Click(mWindow.Get(), ZPoint(200, 22));
    // Going backwards from url, the disabled field is passed over and the order wraps round to the
    // button at its end.
    DisplayTest::TypeKey(mWindow.Get(), "\t", Z_SHIFT_KEY);  // from url backwards skips user
    mWindow.Idle();
    EXPECT_EQ(FocusName(), "ok");
}

TEST(StringViews, AlignmentPlacesTheText)
{
    ControlWindow window;
    ZStringView* label = new ZStringView(ZRect(0, 0, 199, 19), "label", "Label");
    window.Show({label});
    // Scans column by column from the left and returns the x of the first column with a dark
    // pixel, or -1 if the label drew nothing. Judging by red alone is enough for dark text on a
    // light ground.
    auto firstInk = [&window]() {
        std::unique_ptr<ZBitmap> pixels = DisplayTest::Capture(window.Get());
        for (int32 x = 0; x < 200; x++) {
            for (int32 y = 0; y < 20; y++) {
                rgb_color c{};
                if (DisplayTest::PixelAt(*pixels, x, y, &c) && c.red < 128)
                    return x;
            }
        }
        return -1;
    };
    int32 left = firstInk();
    EXPECT_GE(left, 0);
    EXPECT_LT(left, 3);
    float width = window.Locked([label] { return label->StringWidth("Label"); });
    window.Locked([label] { label->SetAlignment(Z_ALIGN_RIGHT); return 0; });
    window.Idle();
    // Right-aligned text should begin one text width before the right edge, and centred text after
    // half of the free space. The tolerance of 3 pixels absorbs the gap between a glyph's origin
    // and its first dark pixel.
    EXPECT_NEAR(firstInk(), 199 - width, 3);
    window.Locked([label] { label->SetAlignment(Z_ALIGN_CENTER); return 0; });
    window.Idle();
    EXPECT_NEAR(firstInk(), (200 - width) / 2, 3);
}

TEST(Boxes, TheLabelTakesTheTopOfTheInside)
{
    ControlWindow window;
    ZBox* box = new ZBox(ZRect(10, 10, 109, 109), "box");
    window.Show({box});
    window.Locked([box] {
        // The box is 100 pixels square, so its bounds run from 0 to 99 and a border of two pixels
        // on each side leaves 2 to 97.
        EXPECT_EQ(box->InnerFrame(), ZRect(2, 2, 97, 97));
        box->SetLabel("Group");
        EXPECT_GT(box->InnerFrame().top, 8);
        box->SetBorder(Z_NO_BORDER);
        box->SetLabel("");
        EXPECT_EQ(box->InnerFrame(), box->Bounds());
        return 0;
    });
}

TEST(ScrollViews, TheTargetFillsTheFrameLessBarsAndBorder)
{
    ControlWindow window;
    ZView* content = new ZView(ZRect(20, 20, 119, 99), "content", Z_FOLLOW_ALL, Z_WILL_DRAW);
    // The target covers 100 by 80 pixels. Right of it come 14 pixels of bar and 2 of border, 119 +
    // 14 + 2 = 135, and below it 99 + 14 + 2 = 115; left and top move out by the border alone,
    // from 20 to 18.
    ZScrollView* scroll = new ZScrollView("scroll", content, Z_FOLLOW_LEFT_TOP, 0, true, true, Z_FANCY_BORDER);
    window.Show({scroll});
    window.Locked([&] {
        // The frame grows around the target by two pixels of border and the bars.
        EXPECT_EQ(scroll->Frame(), ZRect(18, 18, 135, 115));
        EXPECT_EQ(content->Frame(), ZRect(2, 2, 101, 81));
        ZScrollBar* vertical = scroll->ScrollBar(Z_VERTICAL);
        // A failing ASSERT leaves only this lambda, with a plain return, which is why the lambda
        // must not return a value.
        ASSERT_NE(vertical, nullptr);
        EXPECT_EQ(vertical->Target(), content);
        EXPECT_EQ(vertical->Frame(), ZRect(102, 2, 115, 81));
        vertical->SetRange(0, 300);
        vertical->SetValue(120);
        EXPECT_EQ(content->Bounds().top, 120);
        // The bars keep their thickness of 14 and the target takes all the growth: 101 + 50 = 151
        // and 81 + 20 = 101.
        scroll->ResizeBy(50, 20);
        EXPECT_EQ(content->Frame(), ZRect(2, 2, 151, 101));
        EXPECT_EQ(scroll->ScrollBar(Z_HORIZONTAL)->Frame(), ZRect(2, 102, 151, 115));
    });
}

}  // namespace
