// List views driven by clicks and keys: single and multiple selection, the selection and
// invocation messages, and items coming and going.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/zel/interface/ControlTestSupport.h"
#include "zel/interface/ListView.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/ScrollView.h"

namespace {

// List views are driven by injected clicks and keys, and both their selection and the messages
// they send are checked. A test first calls Make, which builds a list of nine items in a scroll
// view and sends its messages to the window's recorder. Clicks are aimed with Row, Selected reads
// the state from the list itself, and Indices unpacks a recorded message by reading "index"
// entries until one is missing. The fixture owns the items and the list merely points to them,
// which governs the order of tearing down.
std::vector<int32> Indices(const ZMessage& message)
{
    std::vector<int32> indices;
    int32 index;
    for (int32 i = 0; message.FindInt32("index", i, &index) == Z_OK; i++)
        indices.push_back(index);
    return indices;
}

class ListViews : public testing::Test {
protected:
    // Has to run before anything else in a test, since the other helpers and the destructor use
    // mList without a check.
    void Make(list_view_type type)
    {
        mList = new ZListView(ZRect(0, 0, 149, 79), "list", type);
        for (const char* text : {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight"}) {
            mItems.push_back(std::make_unique<ZStringItem>(text));
            mList->AddItem(mItems.back().get());
        }
        mList->SetSelectionMessage(new ZMessage('Lvch'));
        mList->SetInvocationMessage(new ZMessage('Linv'));
        mList->SetTarget(mWindow.Recorder());
        mScroll = new ZScrollView("scroll", mList, Z_FOLLOW_LEFT_TOP, 0, false, true, Z_NO_BORDER);
        mWindow.Show({mScroll});
        // Read once the window is shown, because items are measured when they join a list. Row
        // multiplies this height by the index, so its points are right while the rows are equally
        // high and the list is not scrolled.
        mRowHeight = mWindow.Locked([this] { return mItems[0]->Height(); });
    }

    // A point inside the row, in window coordinates.
    ZPoint Row(int32 index) { return ZPoint(20, mRowHeight * float(index) + mRowHeight / 2); }

    std::vector<int32> Selected()
    {
        // Lets the window handle the injected input first; otherwise the selection could be read
        // too early.
        mWindow.Idle();
        return mWindow.Locked([this] {
            std::vector<int32> selected;
            // CurrentSelection gives the nth selected index and a negative number past the last.
            // The indices come in rising order, not in the order of the clicks.
            for (int32 n = 0; mList->CurrentSelection(n) >= 0; n++)
                selected.push_back(mList->CurrentSelection(n));
            return selected;
        });
    }

    ~ListViews() override
    {
        // Members are destroyed in reverse order, so mItems goes before mWindow. Emptying the list
        // first keeps it from holding pointers to deleted items.
        mWindow.Locked([this] { mList->MakeEmpty(); });
    }

    ControlWindow mWindow;
    std::vector<std::unique_ptr<ZStringItem>> mItems;
    ZListView* mList = nullptr;
    ZScrollView* mScroll = nullptr;
    float mRowHeight = 0;
};

TEST_F(ListViews, AClickSelectsOneItemAndSendsTheSelection)
{
    Make(Z_SINGLE_SELECTION_LIST);
    // Without a real height the points from Row would fall together and the clicks would prove
    // nothing.
    ASSERT_GT(mRowHeight, 5);
    DisplayTest::Click(mWindow.Get(), Row(2));
    std::vector<ZMessage> sent = mWindow.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, 'Lvch');
    EXPECT_EQ(Indices(sent[0]), std::vector<int32>{2});

    // Shift and command do not extend a single selection; clicking the selected item again
    // changes nothing and sends nothing.
    DisplayTest::Click(mWindow.Get(), Row(4), Z_PRIMARY_MOUSE_BUTTON, Z_SHIFT_KEY);
    EXPECT_EQ(Selected(), std::vector<int32>{4});
    // Discards the message of the click on row 4, so that the check below sees just the repeated
    // click.
    mWindow.Sent();
    DisplayTest::Click(mWindow.Get(), Row(4));
    EXPECT_TRUE(mWindow.Sent().empty());
}

TEST_F(ListViews, ShiftExtendsAndCommandTogglesInAMultipleList)
{
    Make(Z_MULTIPLE_SELECTION_LIST);
    DisplayTest::Click(mWindow.Get(), Row(1));
    DisplayTest::Click(mWindow.Get(), Row(3), Z_PRIMARY_MOUSE_BUTTON, Z_SHIFT_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{1, 2, 3}));
    // Command toggles one row and leaves the others: row 2 goes out of 1 to 3, then row 0 comes
    // in.
    DisplayTest::Click(mWindow.Get(), Row(2), Z_PRIMARY_MOUSE_BUTTON, Z_COMMAND_KEY);
    DisplayTest::Click(mWindow.Get(), Row(0), Z_PRIMARY_MOUSE_BUTTON, Z_COMMAND_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{0, 1, 3}));
    std::vector<ZMessage> sent = mWindow.Sent();
    // Each of the four clicks changed the selection and sent one message, and each message carries
    // the whole selection, not just the row clicked.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(Indices(sent.back()), (std::vector<int32>{0, 1, 3}));
    DisplayTest::Click(mWindow.Get(), Row(4));
    EXPECT_EQ(Selected(), std::vector<int32>{4});
}

TEST_F(ListViews, ArrowsMoveTheSelectionAndScrollItIntoView)
{
    Make(Z_SINGLE_SELECTION_LIST);
    // Keys go to the focus, and no click has given it to the list here.
    mWindow.Locked([this] { mList->MakeFocus(); });
    std::string down(1, Z_DOWN_ARROW), up(1, Z_UP_ARROW), end(1, Z_END);
    // With nothing selected, the down arrow starts at the first row.
    DisplayTest::TypeKey(mWindow.Get(), down.c_str());
    EXPECT_EQ(Selected(), std::vector<int32>{0});
    DisplayTest::TypeKey(mWindow.Get(), down.c_str());
    DisplayTest::TypeKey(mWindow.Get(), up.c_str());
    // Down and up have gone to row 1 and back to 0; this second up stays at the first row instead
    // of wrapping or clearing.
    DisplayTest::TypeKey(mWindow.Get(), up.c_str());
    EXPECT_EQ(Selected(), std::vector<int32>{0});
    DisplayTest::TypeKey(mWindow.Get(), end.c_str());
    EXPECT_EQ(Selected(), std::vector<int32>{8});
    mWindow.Locked([this] {
        ZRect last = mList->ItemFrame(8);
        EXPECT_TRUE(mList->Bounds().Contains(last));
        EXPECT_EQ(mScroll->ScrollBar(Z_VERTICAL)->Value(), mList->Bounds().top);
        // Nine rows must be higher than the 80-pixel list for it to scroll at all.
        EXPECT_GT(mList->Bounds().top, 0);
    });
}

TEST_F(ListViews, DoubleClickAndEnterInvoke)
{
    Make(Z_SINGLE_SELECTION_LIST);
    DisplayTest::MouseDown(mWindow.Get(), Row(1));
    DisplayTest::MouseUp(mWindow.Get(), Row(1));
    // The last argument is the click count, so the double click does not depend on timing.
    DisplayTest::MouseDown(mWindow.Get(), Row(1), Z_PRIMARY_MOUSE_BUTTON, 0, 2);
    DisplayTest::MouseUp(mWindow.Get(), Row(1));
    std::vector<ZMessage> sent = mWindow.Sent();
    // The second press falls on a row already selected, so it invokes without sending another
    // selection message.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].what, 'Lvch');
    EXPECT_EQ(sent[1].what, 'Linv');
    EXPECT_EQ(Indices(sent[1]), std::vector<int32>{1});
    // The clicks gave the list the focus, so Enter reaches it and invokes the selected row.
    DisplayTest::TypeKey(mWindow.Get(), "\n");
    sent = mWindow.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].what, 'Linv');
}

TEST_F(ListViews, ItemsComeAndGoAroundTheSelection)
{
    Make(Z_MULTIPLE_SELECTION_LIST);
    // Lives on the stack, so it must leave the list before the test returns.
    ZStringItem extra("extra");
    mWindow.Locked([&] {
        mList->Select(2);
        mList->Select(4, true);
        // Inserting at the front moves the selected rows along with their items, from 2 and 4 to 3
        // and 5.
        EXPECT_TRUE(mList->AddItem(&extra, 0));
        EXPECT_FALSE(mList->AddItem(&extra));  // already there
        EXPECT_FALSE(mList->AddItem(nullptr));
        EXPECT_GT(extra.Height(), 0);          // measured on joining
    });
    EXPECT_EQ(Selected(), (std::vector<int32>{3, 5}));
    mWindow.Sent();
    mWindow.Locked([&] {
        // Index 3 is mItems[2], because the extra item stands at 0.
        EXPECT_EQ(mList->RemoveItem(3), mItems[2].get());
        EXPECT_FALSE(mItems[2]->IsSelected());
        EXPECT_EQ(mList->RemoveItem(99), nullptr);
        EXPECT_TRUE(mList->RemoveItem(&extra));
        // It began at 4; the extra item came and went, and mItems[2] before it is gone, which
        // leaves 3.
        EXPECT_EQ(mList->IndexOf(mItems[4].get()), 3);
    });
    std::vector<ZMessage> sent = mWindow.Sent();
    ASSERT_EQ(sent.size(), 1u);  // removing a selected item changed the selection
    EXPECT_EQ(Indices(sent[0]), std::vector<int32>{4});  // before "extra" went too
    mWindow.Locked([&] { mList->MakeEmpty(); });
    EXPECT_EQ(Selected(), std::vector<int32>{});
    // One item was still selected, so emptying the list changes the selection and is reported
    // once.
    EXPECT_EQ(mWindow.Sent().size(), 1u);
}

}  // namespace
