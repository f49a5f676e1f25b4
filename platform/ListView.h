#pragma once
// A selection list of SIZE over 1: a scrolling list of the options, one item each. The
// user's changes of the selection go to the glyph; changes the list makes itself (a reset,
// a script) do not count as the user's.

#include <vector>

#include "platform/SelectView.h"
#include "zel/interface/ScrollView.h"

class PageView;
class ZListView;
class ZStringItem;
class ZelSelect;

class ListView : public ZScrollView, public SelectView {
public:
    ListView(ZelSelect* glyph, const void* owner, PageView* page);
    ~ListView() override;

    void GetOptimalSize(float* width, float* height) override;
    void SetOptions() override;
    void Refresh() override;
    void ForgetGlyph() override { mGlyph = nullptr; }
    ZView* ControlView() override { return this; }
    void MakeFocus(bool focus = true) override;

    ZListView* List() const { return mList; }
    // The list's selection changed.
    void SelectionChanged();

private:
    void EmptyItems();

    ZelSelect* mGlyph;
    ZListView* mList;
    std::vector<ZStringItem*> mItems;
    bool mRefreshing = false;
};
