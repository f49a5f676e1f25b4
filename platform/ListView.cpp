/*
 * Shows a glyph's options as rows of a scrolling list and keeps the selection of both in step.
 * SetOptions rebuilds the rows and ends in Refresh, which copies the options' selected state into
 * the list. In the other direction SelectList reports a change to ListView, which hands the whole
 * selection to the glyph. mRefreshing marks changes made from this side so that they are not sent
 * back.
 */
#include "platform/ListView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "layout/Option.h"
#include "platform/PageView.h"
#include "platform/ZelSelect.h"
#include "zel/interface/ListItem.h"
#include "zel/interface/ListView.h"

namespace {

class SelectList : public ZListView {
public:
    SelectList(ZRect frame, bool multiple)
        : ZListView(frame, "", multiple ? Z_MULTIPLE_SELECTION_LIST : Z_SINGLE_SELECTION_LIST, 0x1234, 0x26000000)
    {
    }
    void SelectionChanged() override
    {
        if (owner)
            owner->SelectionChanged();
    }
    ListView* owner = nullptr;
};

}  // namespace

// The first frame allows 14 pixels a row: a size of 5 gives 70, and a size of 0 counts as one row.
ListView::ListView(ZelSelect* glyph, const void* owner, PageView* page)
    : ZScrollView("ListView", new SelectList(ZRect(0, 0, 200, 14 * std::max<int32>(glyph->Size(), 1)), glyph->IsMultiple()),
          0x1212, 0x02000000, false, true, Z_PLAIN_BORDER),
      SelectView(owner),
      mGlyph(glyph),
      mList(static_cast<ZListView*>(Target()))
{
    static_cast<SelectList*>(mList)->owner = this;
    ZFont font;
    mList->GetFont(&font);
    PageFont(page, true, 3, &font);
    mList->SetFont(&font);
}

ListView::~ListView()
{
    // The back pointer goes first, so a selection change while the items are emptied no longer
    // reaches this view.
    static_cast<SelectList*>(mList)->owner = nullptr;
    if (mGlyph)
        mGlyph->ForgetView(this);
    EmptyItems();
}

void ListView::EmptyItems()
{
    // The list must let go of its items before they are deleted, since mItems owns them.
    mList->MakeEmpty();
    for (ZStringItem* item : mItems)
        delete item;
    mItems.clear();
}

void ListView::SetOptions()
{
    mRefreshing = true;
    EmptyItems();
    for (Option* option = mGlyph ? mGlyph->OptionAt(0) : nullptr; option; option = option->NextOption()) {
        auto* item = new ZStringItem(option->Text());
        mItems.push_back(item);
        mList->AddItem(item);
    }
    mRefreshing = false;
    Refresh();
}

void ListView::Refresh()
{
    if (!mGlyph)
        return;
    mRefreshing = true;
    int32 index = 0;
    for (Option* option = mGlyph->OptionAt(0); option; option = option->NextOption(), index++) {
        // The options may outnumber the rows until SetOptions runs again.
        if (index >= mList->CountItems())
            break;
        if (option->IsSelected() && !mList->IsItemSelected(index))
            mList->Select(index, true);
        else if (!option->IsSelected() && mList->IsItemSelected(index))
            mList->Deselect(index);
    }
    mRefreshing = false;
    mList->ScrollToSelection();
}

void ListView::SelectionChanged()
{
    if (mRefreshing || !mGlyph)
        return;
    int32 count = mList->CountItems();
    // One element at least, even for an empty list. Every row's state is sent, not just the one
    // that changed.
    std::unique_ptr<bool[]> selected(new bool[size_t(std::max(count, 1))]);
    for (int32 i = 0; i < count; i++)
        selected[size_t(i)] = mList->IsItemSelected(i);
    mGlyph->ListChanged(selected.get(), count);
}

void ListView::GetOptimalSize(float* width, float* height)
{
    if (mList->CountItems() == 0) {
        *width = 50;
        *height = 50;
        return;
    }
    // Starting at 50 makes the width at least 66. For the height, 4 rows of 13.5 pixels give 4 *
    // (13 + 1) + 3 = 59.
    float widest = 50;
    for (ZStringItem* item : mItems)
        widest = std::max(widest, mList->StringWidth(item->Text()));
    *width = std::ceil(widest) + 16;
    *height = float(std::max<int32>(mGlyph ? mGlyph->Size() : 1, 1)) * (std::floor(mList->ItemFrame(0).Height()) + 1) + 3;
}

void ListView::MakeFocus(bool focus)
{
    mList->MakeFocus(focus);
    if (focus)
        ShowInPage();
}
