// Draggers drag their target's archive; the view where it is dropped can make it again.

#include <memory>

#include <gtest/gtest.h>

#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/Dragger.h"
#include "zel/interface/StringView.h"

namespace {

// Makes again whatever archived view is dropped on it.
class DropShelf : public ZView {
public:
    DropShelf() : ZView(ZRect(200, 0, 299, 99), "shelf", Z_FOLLOW_NONE, Z_WILL_DRAW) {}

    void MessageReceived(ZMessage* message) override
    {
        if (message->WasDropped() && message->what == Z_ARCHIVED_OBJECT) {
            mMade.reset(dynamic_cast<ZView*>(instantiate_object(message)));
            return;
        }
        ZView::MessageReceived(message);
    }

    std::unique_ptr<ZView> mMade;
};

TEST(Draggers, DraggingTheHandleDropsACopyOfTheTarget)
{
    ControlWindow window;
    ZStringView* label = new ZStringView(ZRect(10, 10, 109, 29), "label", "Replicate me");
    ZDragger* handle = new ZDragger(ZRect(100, 20, 109, 29), label);
    label->AddChild(new ZView(ZRect(0, 0, 5, 5), "inner", Z_FOLLOW_NONE, 0));
    DropShelf* shelf = new DropShelf;
    window.Show({label, handle, shelf});

    DisplayTest::MouseDown(window.Get(), ZPoint(105, 25));
    DisplayTest::MouseMoved(window.Get(), ZPoint(250, 50), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(window.Get(), ZPoint(250, 50));
    // The drop is posted on while the release is handled, so it may need another round.
    for (int rounds = 0; rounds < 100 && window.Locked([shelf] { return shelf->mMade == nullptr; }); rounds++)
        window.Idle();
    window.Locked([shelf] {
        ZStringView* copy = dynamic_cast<ZStringView*>(shelf->mMade.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->Text(), "Replicate me");
        EXPECT_EQ(copy->CountChildren(), 1);
    });

    // A dragger without a target drags nothing.
    window.Locked([shelf, handle] {
        shelf->mMade.reset();
        handle->SetTarget(nullptr);
    });
    DisplayTest::MouseDown(window.Get(), ZPoint(105, 25));
    DisplayTest::MouseMoved(window.Get(), ZPoint(250, 50), Z_PRIMARY_MOUSE_BUTTON);
    DisplayTest::MouseUp(window.Get(), ZPoint(250, 50));
    window.Idle();
    window.Idle();
    EXPECT_EQ(window.Locked([shelf] { return shelf->mMade.get(); }), nullptr);
}

}  // namespace
