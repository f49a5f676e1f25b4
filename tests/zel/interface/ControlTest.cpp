// Buttons, check boxes and radio buttons driven by the mouse and the keyboard: the messages
// they send, their values, the focus and the default button.

#include <gtest/gtest.h>

#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/Button.h"
#include "zel/interface/CheckBox.h"
#include "zel/interface/RadioButton.h"

namespace {

// Reduces messages to their codes, so one comparison checks how many arrived, which ones and in
// what order.
std::vector<uint32> Whats(const std::vector<ZMessage>& messages)
{
    std::vector<uint32> whats;
    for (const ZMessage& message : messages)
        whats.push_back(message.what);
    return whats;
}

// The click points in the tests depend on the frames set up here. In window coordinates the button
// covers (10,10) to (89,35) and the check box (10,50) to (150,69), so clicks at (40,20) and
// (15,60) hit them. Moving a frame means moving those points too.
class Controls : public testing::Test {
protected:
    void SetUp() override
    {
        mOk = new ZButton(ZRect(10, 10, 89, 35), "ok", "OK", new ZMessage('okay'));
        mCheck = new ZCheckBox(ZRect(10, 50, 150, 69), "check", "Remember", new ZMessage('chek'));
        // The radio buttons need a parent of their own, as they exclude each other per parent.
        // Their frames are relative to this box at (10,80): the first covers window rows 80 to 99
        // and the second 110 to 129, hence clicks at y 90 and 120.
        mBox = new ZView(ZRect(10, 80, 200, 150), "group", Z_FOLLOW_NONE, Z_WILL_DRAW);
        mRadioA = new ZRadioButton(ZRect(0, 0, 150, 19), "a", "First", new ZMessage('radA'));
        mRadioB = new ZRadioButton(ZRect(0, 30, 150, 49), "b", "Second", new ZMessage('radB'));
        mBox->AddChild(mRadioA);
        mBox->AddChild(mRadioB);
        // The casts give the braced list one element type; with mixed pointer types the loop would
        // not compile.
        for (ZControl* control : {static_cast<ZControl*>(mOk), static_cast<ZControl*>(mCheck),
                                  static_cast<ZControl*>(mRadioA), static_cast<ZControl*>(mRadioB)})
            control->SetTarget(mWindow.Recorder());
        // The order of adding is the order in which Tab is later expected to walk: ok, check, a,
        // b.
        mWindow.Show({mOk, mCheck, mBox});
    }

    // Reads under the window lock but doesn't wait for pending input, so after a click or key call
    // Sent() or Idle() first.
    int32 ValueOf(ZControl* control)
    {
        return mWindow.Locked([control] { return control->Value(); });
    }

    ControlWindow mWindow;
    // The views sit in the window once Show() has added them. A test that takes one out has to
    // delete it itself.
    ZButton* mOk = nullptr;
    ZCheckBox* mCheck = nullptr;
    ZView* mBox = nullptr;
    ZRadioButton* mRadioA = nullptr;
    ZRadioButton* mRadioB = nullptr;
};

TEST_F(Controls, AClickSendsTheMessageWithItsSourceAndValue)
{
    DisplayTest::Click(mWindow.Get(), ZPoint(40, 20));
    std::vector<ZMessage> sent = mWindow.Sent();
    ASSERT_EQ(Whats(sent), std::vector<uint32>{'okay'});
    void* source = nullptr;
    ASSERT_EQ(sent[0].FindPointer("source", &source), Z_OK);
    EXPECT_EQ(source, mOk);
    // The fallback of -1 differs from the expected 0, so a message without a value fails here
    // instead of passing by chance.
    EXPECT_EQ(sent[0].GetInt32("value", -1), 0);
    EXPECT_GT(sent[0].GetInt64("when", -1), 0);
}

TEST_F(Controls, APressReleasedOutsideOrOnADisabledControlSendsNothing)
{
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(40, 20));
    // The pointer leaves with the button still held. (250,250) is outside the button and also
    // below the window's 200 rows.
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(250, 250), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(250, 250));
    EXPECT_TRUE(mWindow.Sent().empty());

    mWindow.Locked([this] { mCheck->SetEnabled(false); return 0; });
    DisplayTest::Click(mWindow.Get(), ZPoint(15, 60));
    EXPECT_TRUE(mWindow.Sent().empty());
    // The value is checked as well as the messages, since a disabled box could stay silent and
    // still toggle.
    EXPECT_EQ(ValueOf(mCheck), Z_CONTROL_OFF);
}

TEST_F(Controls, ACheckBoxTogglesOnEveryClick)
{
    // The box starts off, so the expected values run on, off, on. Sent() also empties the
    // recorder, so each round sees just its own message.
    for (int32 expected : {Z_CONTROL_ON, Z_CONTROL_OFF, Z_CONTROL_ON}) {
        DisplayTest::Click(mWindow.Get(), ZPoint(15, 60));
        std::vector<ZMessage> sent = mWindow.Sent();
        ASSERT_EQ(Whats(sent), std::vector<uint32>{'chek'});
        EXPECT_EQ(sent[0].GetInt32("value", -1), expected);
        EXPECT_EQ(ValueOf(mCheck), expected);
    }
}

TEST_F(Controls, RadioButtonsOfOneParentExcludeEachOther)
{
    DisplayTest::Click(mWindow.Get(), ZPoint(15, 90));  // First
    EXPECT_EQ(Whats(mWindow.Sent()), std::vector<uint32>{'radA'});
    DisplayTest::Click(mWindow.Get(), ZPoint(15, 120));  // Second
    // Exactly one message is expected: the first button is switched off by this click but sends
    // nothing about it.
    EXPECT_EQ(Whats(mWindow.Sent()), std::vector<uint32>{'radB'});
    EXPECT_EQ(ValueOf(mRadioA), Z_CONTROL_OFF);
    EXPECT_EQ(ValueOf(mRadioB), Z_CONTROL_ON);

    // Clicking the button that is on changes nothing and sends nothing.
    DisplayTest::Click(mWindow.Get(), ZPoint(15, 120));
    EXPECT_TRUE(mWindow.Sent().empty());
}

TEST_F(Controls, TheBaseSetValueLeavesTheGroupAlone)
{
    mWindow.Locked([this] {
        mRadioA->SetValue(Z_CONTROL_ON);
        // The qualified call goes past the radio button's own SetValue, so the sibling isn't
        // switched off and both end up on.
        mRadioB->ZControl::SetValue(Z_CONTROL_ON);
        return 0;
    });
    EXPECT_EQ(ValueOf(mRadioA), Z_CONTROL_ON);
    EXPECT_EQ(ValueOf(mRadioB), Z_CONTROL_ON);
    // The first button is already on, yet setting it again through its own method still switches
    // the second off. None of these calls sends a message.
    mWindow.Locked([this] { mRadioA->SetValue(Z_CONTROL_ON); return 0; });
    EXPECT_EQ(ValueOf(mRadioB), Z_CONTROL_OFF);
    EXPECT_TRUE(mWindow.Sent().empty());
}

TEST_F(Controls, TabWalksTheControlsAndSpacePressesTheFocusedOne)
{
    // The last "ok" checks that Tab wraps round from the final control to the first.
    const char* expected[] = {"ok", "check", "a", "b", "ok"};
    for (const char* name : expected) {
        DisplayTest::TypeKey(mWindow.Get(), "\t");
        mWindow.Idle();
        // The name is copied into a string while the lock is held, so nothing points into the view
        // afterwards.
        std::string focus = mWindow.Locked([this] {
            ZView* view = mWindow->CurrentFocus();
            return std::string(view != nullptr ? view->Name() : "");
        });
        EXPECT_EQ(focus, name);
    }
    DisplayTest::TypeKey(mWindow.Get(), "\t");  // check box
    DisplayTest::TypeKey(mWindow.Get(), " ");
    EXPECT_EQ(Whats(mWindow.Sent()), std::vector<uint32>{'chek'});
    EXPECT_EQ(ValueOf(mCheck), Z_CONTROL_ON);
    DisplayTest::TypeKey(mWindow.Get(), "\t", Z_SHIFT_KEY);  // back to OK
    DisplayTest::TypeKey(mWindow.Get(), " ");
    EXPECT_EQ(Whats(mWindow.Sent()), std::vector<uint32>{'okay'});
}

TEST_F(Controls, EnterPressesTheDefaultButtonWhereverTheFocusIs)
{
    // With neither a default button nor a focused control, Enter has nothing to press.
    DisplayTest::TypeKey(mWindow.Get(), "\n");
    EXPECT_TRUE(mWindow.Sent().empty());

    mWindow.Locked([this] {
        mOk->MakeDefault(true);
        mCheck->MakeFocus();
        return 0;
    });
    DisplayTest::TypeKey(mWindow.Get(), "\n");
    EXPECT_EQ(Whats(mWindow.Sent()), std::vector<uint32>{'okay'});
    // The check box had the focus, so its unchanged value shows that Enter went to the default
    // button alone.
    EXPECT_EQ(ValueOf(mCheck), Z_CONTROL_OFF);

    // Removing the button must also clear the window's default button, or the next Enter would
    // reach a view that is no longer there.
    mWindow.Locked([this] { mOk->RemoveSelf(); return 0; });
    EXPECT_EQ(mWindow.Locked([this] { return mWindow->DefaultButton(); }), nullptr);
    DisplayTest::TypeKey(mWindow.Get(), "\n");
    // Taking the messages waits for the window to handle Enter, and the removed button is deleted
    // after that.
    std::vector<ZMessage> sent = mWindow.Sent();
    delete mOk;
    EXPECT_EQ(Whats(sent), std::vector<uint32>{'chek'});  // Enter is the focused check box's again
}

TEST_F(Controls, PreferredSizesFitTheLabels)
{
    mWindow.Locked([this] {
        float narrowWidth, height, wideWidth;
        mOk->GetPreferredSize(&narrowWidth, &height);
        EXPECT_EQ(narrowWidth, 75);  // the least a button is wide
        mOk->SetLabel("A much longer label than fits");
        mOk->GetPreferredSize(&wideWidth, &height);
        EXPECT_GE(wideWidth, mOk->StringWidth("A much longer label than fits") + 20);
        EXPECT_GT(height, 15);
        float checkWidth;
        mCheck->GetPreferredSize(&checkWidth, nullptr);
        EXPECT_GT(checkWidth, mCheck->StringWidth("Remember") + 12);
        return 0;
    });
}

TEST_F(Controls, TheCheckMarkAndThePressedButtonShowInPixels)
{
    // Uses EXPECT because a fatal assertion can't be used in a lambda that returns a value. The
    // zeroed colour keeps the result defined if the read fails.
    auto pixel = [this](int32 x, int32 y) {
        rgb_color color{};
        EXPECT_TRUE(DisplayTest::ReadPixel(mWindow.Get(), x, y, &color));
        return color;
    };
    rgb_color boxCentre = pixel(16, 59);
    EXPECT_EQ(boxCentre, make_color(255, 255, 255));
    DisplayTest::Click(mWindow.Get(), ZPoint(15, 60));
    // Called for its wait, so the click is handled before the pixel is read; the messages
    // themselves are dropped.
    mWindow.Sent();
    EXPECT_EQ(pixel(16, 59), make_color(0, 0, 0));

    // The colours of the button aren't fixed here: the pixel only has to change while pressed and
    // come back after release.
    rgb_color idle = pixel(30, 22);
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(40, 20));
    mWindow.Idle();
    EXPECT_NE(pixel(30, 22), idle);
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(40, 20));
    mWindow.Sent();
    EXPECT_EQ(pixel(30, 22), idle);
}

}  // namespace
