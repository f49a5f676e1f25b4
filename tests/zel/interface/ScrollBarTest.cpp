// Scroll bars and their targets keep each other in step; clicks step and page.

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"
#include "zel/interface/ScrollBar.h"

namespace {

class ScrollBars : public testing::Test {
protected:
    void SetUp() override
    {
        mContent = new ZView(ZRect(0, 0, 85, 99), "content", Z_FOLLOW_ALL, Z_WILL_DRAW);
        mBar = new ZScrollBar(ZRect(86, 0, 99, 99), "", mContent, 0, 1000, Z_VERTICAL);
        mBar->SetSteps(12, 100);
        mBar->SetProportion(0.1f);
        mWindow->Lock();
        mWindow->AddChild(mContent);
        mWindow.Get()->AddChild(mBar);
        mWindow->Unlock();
        mWindow.ShowWith(nullptr);
    }

    float Value()
    {
        mWindow.Idle();
        mWindow->Lock();
        float value = mBar->Value();
        EXPECT_EQ(mContent->Bounds().top, value);
        mWindow->Unlock();
        return value;
    }

    ShownWindow mWindow{ZRect(0, 0, 99, 99)};
    ZView* mContent = nullptr;
    ZScrollBar* mBar = nullptr;
};

TEST_F(ScrollBars, ValueAndTargetFollowEachOther)
{
    mWindow->Lock();
    EXPECT_EQ(mContent->ScrollBar(Z_VERTICAL), mBar);
    EXPECT_EQ(mContent->ScrollBar(Z_HORIZONTAL), nullptr);
    mBar->SetValue(40.4f);
    EXPECT_EQ(mContent->Bounds().LeftTop(), ZPoint(0, 40));
    mContent->ScrollTo(7, 300);
    EXPECT_EQ(mBar->Value(), 300);
    mBar->SetValue(5000);
    EXPECT_EQ(mBar->Value(), 1000);
    mBar->SetRange(0, 200);
    EXPECT_EQ(mBar->Value(), 200);
    EXPECT_EQ(mContent->Bounds().LeftTop(), ZPoint(7, 200));
    mWindow->Unlock();
}

TEST_F(ScrollBars, ArrowsStepAndTheTrackPages)
{
    DisplayTest::Click(mWindow.Get(), ZPoint(92, 95));  // lower arrow
    EXPECT_EQ(Value(), 12);
    DisplayTest::Click(mWindow.Get(), ZPoint(92, 80));  // track below the thumb
    EXPECT_EQ(Value(), 112);
    DisplayTest::Click(mWindow.Get(), ZPoint(92, 3));  // upper arrow
    EXPECT_EQ(Value(), 100);
}

TEST_F(ScrollBars, DraggingTheThumbScrollsInProportion)
{
    // The track runs from y 14 to 85 (72 pixels) and the thumb is 12 pixels long, so it
    // travels 60 pixels for the whole range: 30 pixels are half of it.
    DisplayTest::MouseDown(mWindow.Get(), ZPoint(92, 17));
    DisplayTest::MouseMoved(mWindow.Get(), ZPoint(92, 47), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(mWindow.Get(), ZPoint(92, 47));
    EXPECT_EQ(Value(), 500);
}

TEST_F(ScrollBars, DeletingTheTargetLeavesTheBarWithout)
{
    mWindow->Lock();
    mContent->RemoveSelf();
    delete mContent;
    EXPECT_EQ(mBar->Target(), nullptr);
    mBar->SetValue(10);
    EXPECT_EQ(mBar->Value(), 10);
    mWindow->Unlock();
}

}  // namespace
