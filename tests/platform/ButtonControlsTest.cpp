// Buttons, check boxes, radio buttons and image inputs on the screen, pressed by clicks and
// keys in an offscreen window.

#include <string>

#include <gtest/gtest.h>

#include "html/DocumentEncoding.h"
#include "html/HTMLTags.h"
#include "platform/ZelControl.h"
#include "platform/ZelInputImage.h"
#include "tests/platform/FormControlsSupport.h"
#include "zel/interface/Control.h"

namespace {

using ButtonControls = FormPage;

// The codes are 'form' plus the value of the input's type. The filter in FormPage records codes
// from 'form' up to 'form' + 63, so a type value of 64 or more would go unseen here.
constexpr uint32 kSubmitMessage = uint32('form') + uint32(kValueSubmit);
constexpr uint32 kResetMessage = uint32('form') + uint32(kValueReset);
constexpr uint32 kButtonMessage = uint32('form') + uint32(kValueButton);

// Each row presses the controls named by index, by mouse or Space, and reads the form.
struct PressCase {
    const char* name;
    const char* form;
    // Indexes into the first form's inputs, pressed in order. An index given twice presses that
    // control twice, as {0, 1, 0} does to turn the first box on and off again.
    std::vector<int32> presses;
    bool byKey;
    const char* submitted;
};

// In the first row c goes on, d goes on and c goes off, which leaves d, and d without a VALUE
// sends "on". In the radio row pressing index 1 moves r from a to b, and pressing index 2 sets s
// without touching r, so both groups are sent.
const PressCase kPressCases[] = {
    {"check box turns on and off", "<input type=checkbox name=c value=1><input type=checkbox name=d>", {0, 1, 0},
        false, "d=on"},
    {"check box by space", "<input type=checkbox name=c>", {0}, true, "c=on"},
    {"checked box turns off", "<input type=checkbox name=c checked>", {0}, false, ""},
    {"radio group keeps one", "<input type=radio name=r value=a checked><input type=radio name=r value=b>"
        "<input type=radio name=s value=c>", {1, 2}, false, "r=b&s=c"},
    {"checked radio stays checked", "<input type=radio name=r value=a checked>", {0, 0}, false, "r=a"},
};

class PressTable : public FormPage, public testing::WithParamInterface<PressCase> {};

TEST_P(PressTable, PressesChangeWhatTheFormSubmits)
{
    const PressCase& test = GetParam();
    // An ASSERT inside Open leaves just Open, so this wrapper is what ends the test when the page
    // fails to load.
    ASSERT_NO_FATAL_FAILURE(Open(std::string("<form action=/go>") + test.form + "</form>"));
    for (int32 index : test.presses) {
        auto* control = Input<ZelControl>(index);
        ASSERT_TRUE(control && control->View());
        if (test.byKey) {
            // Focus is changed under the window's lock. The lock is let go before Type, which
            // waits for the window to become idle.
            ASSERT_TRUE(Window()->Lock());
            control->View()->MakeFocus(true);
            Window()->Unlock();
            Type(" ");
        } else {
            Click(control->View());
        }
    }
    EXPECT_EQ(Submission(nullptr), test.submitted);
    // The views show what the glyphs hold.
    ASSERT_TRUE(Window()->Lock());
    for (int32 i = 0; auto* control = Input<ZelControl>(i); i++)
        EXPECT_EQ(control->View()->Value() != 0, control->GetCheck()) << i;
    Window()->Unlock();
}

// gtest allows letters, digits and underscores in these names, so "check box by space" becomes
// check_box_by_space. Two rows whose names differ just in spaces or punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Controls, PressTable, testing::ValuesIn(kPressCases),
    [](const testing::TestParamInfo<PressCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; c++)
            name += isalnum(uint8(*c)) ? *c : '_';
        return name;
    });

TEST_F(ButtonControls, ButtonsTellThePageViewAndShowTheirLabels)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form action=/go><input name=t value=x><input type=submit name=s>"
                                 "<input type=submit value=Go><input type=reset><input type=button value=B>"
                                 "</form>"));
    auto* submit = Input<ZelControl>(1);
    auto* go = Input<ZelControl>(2);
    auto* reset = Input<ZelControl>(3);
    auto* button = Input<ZelControl>(4);
    ASSERT_TRUE(submit && go && reset && button);
    ASSERT_TRUE(Window()->Lock());
    EXPECT_STREQ(submit->View()->Label(), "Submit");
    EXPECT_STREQ(go->View()->Label(), "Go");
    EXPECT_STREQ(reset->View()->Label(), "Reset");
    EXPECT_STREQ(button->View()->Label(), "B");
    // The glyph holds its view with room to spare.
    ZRect frame = go->View()->Frame();
    EXPECT_EQ(go->GetWidth(), frame.right - frame.left + 8);
    EXPECT_EQ(go->GetHeight(), frame.bottom - frame.top + 6);
    EXPECT_EQ(frame.left, go->GetLeft() + 4);
    Window()->Unlock();
    Click(submit->View());
    Click(reset->View());
    Click(button->View());
    ASSERT_TRUE(Window()->Lock());
    go->View()->MakeFocus(true);
    Window()->Unlock();
    Type(" ");
    auto sent = SentMessages();
    // One message per press, in the order pressed: submit, reset, button, go.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].what, kSubmitMessage);
    // The message carries an InputGlyph pointer as void*, so the control is cast to that base
    // before the addresses are compared; a derived pointer can hold a different address.
    EXPECT_EQ(sent[0].glyph, static_cast<InputGlyph*>(submit));
    EXPECT_EQ(sent[1].what, kResetMessage);
    EXPECT_EQ(sent[2].what, kButtonMessage);
    EXPECT_EQ(sent[3].glyph, static_cast<InputGlyph*>(go));
    // The activator alone of the buttons is sent, with its VALUE (none here); a plain
    // button never.
    EXPECT_EQ(Submission(submit), "t=x&s=");
    EXPECT_EQ(Submission(button), "t=x");
}

TEST_F(ButtonControls, ResetBringsBackThePagesChecksAndRadioGroupsWorkWithoutViews)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form><input type=checkbox name=c checked><input type=radio name=r value=a>"
                                 "<input type=radio name=r value=b checked></form>"
                                 "<form><input type=radio name=r value=z checked></form>"));
    auto* box = Input<ZelControl>(0);
    auto* a = Input<ZelControl>(1);
    // Clears c, and the next click moves r from b to a, so r=a is all that is left of the first
    // form.
    Click(box->View());
    Click(a->View());
    EXPECT_EQ(Submission(nullptr), "r=a");
    // Another form's group of the same name is left alone.
    EXPECT_EQ(Submission(nullptr, 1), "r=z");
    ASSERT_TRUE(mPage->GetDocument()->LockDocAndWindow());
    // The reset is asked for through the box, yet the radio group goes back to b as well.
    mPage->GetDocument()->FormReset(box);
    mPage->GetDocument()->UnlockDocAndWindow();
    EXPECT_EQ(Submission(nullptr), "c=on&r=b");
    ASSERT_TRUE(Window()->Lock());
    EXPECT_EQ(box->View()->Value(), 1);
    EXPECT_EQ(a->View()->Value(), 0);
    // The page view drops the views; scripts still press the controls.
    mPage->View()->SetDocument(nullptr);
    EXPECT_EQ(box->View(), nullptr);
    // The reset left c on and r at b. Clicking a moves the group to a and clicking the box clears
    // c, with no view to hold either state, hence r=a.
    a->Click();
    box->Click();
    box->Focus();
    Window()->Unlock();
    EXPECT_EQ(Submission(nullptr), "r=a");
}

TEST_F(ButtonControls, AnImageInputSubmitsOnceWithWhereItWasClickedUntilReset)
{
    ASSERT_NO_FATAL_FAILURE(Open("<form action=/go><input name=t value=v> text "
                                 "<input type=image name=pic src=none.png width=40 height=20></form>"));
    auto* image = Input<ZelInputImage>(1);
    ASSERT_TRUE(image && image->View());
    ASSERT_TRUE(Window()->Lock());
    ZRect picture;
    image->GetImage()->GetBounds(&picture);
    ZRect frame = image->View()->Frame();
    EXPECT_EQ(frame.LeftTop(), picture.LeftTop());
    // Width() of a view frame is right minus left with both edges included, one less than the
    // pixel count: 39 for a picture 40 wide.
    EXPECT_EQ(frame.Width() + 1, picture.right - picture.left);
    Window()->Unlock();
    Click(image->View(), ZPoint(7, 5));
    // The second click sends no further message, since the form was already submitted, but its
    // point replaces (7, 5), as the submission below shows.
    Click(image->View(), ZPoint(9, 9));
    auto sent = SentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, kSubmitMessage);
    EXPECT_EQ(sent[0].glyph, static_cast<InputGlyph*>(image));
    EXPECT_EQ(Submission(image), "t=v&pic.x=9&pic.y=9");
    ASSERT_TRUE(mPage->GetDocument()->LockDocAndWindow());
    // Reset lifts the block on submitting, so the next click adds a second message to the one
    // already recorded.
    mPage->GetDocument()->FormReset(image);
    mPage->GetDocument()->UnlockDocAndWindow();
    Click(image->View(), ZPoint(3, 2));
    EXPECT_EQ(SentMessages().size(), 2u);
    EXPECT_EQ(Submission(image), "t=v&pic.x=3&pic.y=2");
}

}  // namespace
