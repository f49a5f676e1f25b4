// Tab views: clicking tabs and the arrows show one tab's view at a time; tabs own the views
// they do not show.

#include <gtest/gtest.h>

#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/TabView.h"

namespace {

// Counts its own deletion, to show who deletes the views of tabs.
class CountedView : public ZView {
public:
    CountedView(const char* name, int32* deleted)
        : ZView(ZRect(0, 0, 10, 10), name, Z_FOLLOW_ALL, Z_WILL_DRAW), mDeleted(deleted)
    {
    }
    ~CountedView() override { (*mDeleted)++; }

private:
    int32* mDeleted;
};

TEST(TabViews, ClicksAndArrowsShowOneTabAtATime)
{
    int32 deleted = 0;
    ControlWindow window;
    ZTabView* tabs = new ZTabView(ZRect(0, 0, 299, 199), "tabs");
    ZView* general = new CountedView("General", &deleted);
    ZView* display = new CountedView("Display", &deleted);
    ZView* proxies = new CountedView("Proxies", &deleted);
    tabs->AddTab(general);
    tabs->AddTab(display);
    tabs->AddTab(proxies);
    tabs->TabAt(1)->SetEnabled(false);
    window.Show({tabs});
    auto shown = [&] {
        return window.Locked([&] {
            std::string names;
            for (int32 i = 0; i < tabs->ContainerView()->CountChildren(); i++)
                names += tabs->ContainerView()->ChildAt(i)->Name();
            return names;
        });
    };
    EXPECT_EQ(shown(), "General");
    ZRect third = window.Locked([&] { return tabs->TabFrame(2); });
    DisplayTest::Click(window.Get(), ZPoint(third.left + 5, third.top + 5));
    window.Idle();
    EXPECT_EQ(shown(), "Proxies");
    EXPECT_EQ(window.Locked([&] { return proxies->Frame(); }),
              window.Locked([&] { return tabs->ContainerView()->Bounds(); }));

    // The arrows skip the disabled tab; a click on it does nothing.
    window.Locked([&] { tabs->MakeFocus(); });
    DisplayTest::TypeKey(window.Get(), std::string(1, Z_LEFT_ARROW).c_str());
    window.Idle();
    EXPECT_EQ(shown(), "General");
    ZRect second = window.Locked([&] { return tabs->TabFrame(1); });
    DisplayTest::Click(window.Get(), ZPoint(second.left + 5, second.top + 5));
    window.Idle();
    EXPECT_EQ(window.Locked([&] { return tabs->Selection(); }), 0);

    // A removed tab hands its view back; the rest are deleted with the tab view.
    ZTab* removed = window.Locked([&] { return tabs->RemoveTab(0); });
    EXPECT_EQ(removed->View(), general);
    EXPECT_EQ(shown(), "Proxies");  // the next enabled one
    delete removed;
    EXPECT_EQ(deleted, 1);
    window.Locked([&] {
        tabs->RemoveSelf();
        delete tabs;
    });
    EXPECT_EQ(deleted, 3);
}

}  // namespace
