// The view tree: attaching and detaching hooks, lookups, and the application's cursor.

#include <gtest/gtest.h>

#include "tests/zel/interface/WindowTestSupport.h"
#include "zel/interface/Cursor.h"

namespace {

// Writes each hook call with the view's name to a log shared by all views of a test. The log is
// not owned and must outlive the views, since detaching writes to it as well.
class HookView : public ZView {
public:
    HookView(const char* name, std::vector<std::string>* log)
        : ZView(ZRect(0, 0, 9, 9), name, Z_FOLLOW_NONE, 0), mLog(log)
    {
    }
    void AttachedToWindow() override { mLog->push_back(std::string("attached ") + Name()); }
    void AllAttached() override { mLog->push_back(std::string("all attached ") + Name()); }
    void DetachedFromWindow() override { mLog->push_back(std::string("detached ") + Name()); }
    void AllDetached() override { mLog->push_back(std::string("all detached ") + Name()); }

private:
    std::vector<std::string>* mLog;
};

TEST(ViewTree, HooksRunParentsFirstAndAllHooksChildrenFirst)
{
    // Declared before the window so that it is destroyed after it, and hooks run by the window's
    // destruction would still find it.
    std::vector<std::string> log;
    ShownWindow window(ZRect(0, 0, 49, 49));
    auto* parent = new HookView("parent", &log);
    auto* child = new HookView("child", &log);
    parent->AddChild(child);
    EXPECT_TRUE(log.empty()) << "not in a window yet";
    window->Lock();
    // Adding the parent brings in the whole subtree: one pass goes down with the attached hooks,
    // and only then a second comes back up, so a view's AllAttached can count on its children
    // being attached.
    window->AddChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"attached parent", "attached child", "all attached child",
                                             "all attached parent"}));
    log.clear();
    EXPECT_EQ(window->FindView("child"), child);
    EXPECT_EQ(child->Parent(), parent);
    // A view directly in the window has no parent view, although Window() is set for it.
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_EQ(child->Window(), window.Get());
    EXPECT_TRUE(parent->RemoveSelf());
    EXPECT_EQ(log, (std::vector<std::string>{"detached parent", "detached child", "all detached child",
                                             "all detached parent"}));
    EXPECT_EQ(child->Window(), nullptr);
    EXPECT_EQ(window->FindView("child"), nullptr);
    window->Unlock();
    // RemoveSelf hands the view back to the test, which has to delete it. The child is still
    // inside the parent and is not deleted separately.
    delete parent;
}

TEST(ViewTree, SiblingsAndChildrenKeepTheirOrder)
{
    ZView parent(ZRect(0, 0, 9, 9), "parent", Z_FOLLOW_NONE, 0);
    auto* a = new ZView(ZRect(0, 0, 1, 1), "a", Z_FOLLOW_NONE, 0);
    auto* c = new ZView(ZRect(0, 0, 1, 1), "c", Z_FOLLOW_NONE, 0);
    auto* b = new ZView(ZRect(0, 0, 1, 1), "b", Z_FOLLOW_NONE, 0);
    parent.AddChild(a);
    parent.AddChild(c);
    // The second argument is the sibling to insert before, which turns a, c into a, b, c.
    parent.AddChild(b, c);
    parent.AddChild(a);  // already a child: ignored
    ASSERT_EQ(parent.CountChildren(), 3);
    EXPECT_EQ(parent.ChildAt(1), b);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(c->PreviousSibling(), b);
    EXPECT_EQ(c->NextSibling(), nullptr);
    EXPECT_EQ(parent.ChildAt(3), nullptr);
    EXPECT_EQ(parent.FindView("c"), c);
}

TEST(Cursor, TheApplicationHasOneCurrentCursor)
{
    EXPECT_EQ(app_cursor()->Id(), Z_CURSOR_ID_SYSTEM_DEFAULT);
    set_app_cursor(Z_I_BEAM_CURSOR);
    EXPECT_EQ(app_cursor(), Z_I_BEAM_CURSOR);
    ZBitmap image(ZRect(0, 0, 15, 15), Z_RGBA32);
    ZCursor custom(&image, ZPoint(3, 4));
    EXPECT_EQ(custom.Id(), Z_CURSOR_ID_CUSTOM);
    EXPECT_EQ(custom.HotSpot(), ZPoint(3, 4));
    set_app_cursor(&custom);
    EXPECT_EQ(app_cursor(), &custom);
    // The custom cursor lives on this test's stack and app_cursor() returns that very pointer, so
    // it has to be replaced before the test ends. Null selects the hand cursor.
    set_app_cursor(nullptr);
    EXPECT_EQ(app_cursor(), Z_HAND_CURSOR);
    // A bitmap with an empty frame cannot supply an image, so the cursor made from it takes the
    // system default's id.
    ZBitmap broken(ZRect(0, 0, -1, -1), Z_RGBA32);
    EXPECT_EQ(ZCursor(&broken, ZPoint()).Id(), Z_CURSOR_ID_SYSTEM_DEFAULT);
}

}  // namespace
