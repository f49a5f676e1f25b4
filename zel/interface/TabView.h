#pragma once
// A tab view: a row of tabs across the top and, below, a container that shows the view of
// the selected tab. Each tab owns its view while the view is not shown; clicking a tab, or
// the left and right arrows while the tab view has the focus, selects a tab. The tab view
// owns its tabs.

#include <memory>
#include <string>
#include <vector>

#include "zel/interface/Alert.h"
#include "zel/interface/View.h"

class ZTab {
public:
    explicit ZTab(ZView* contents = nullptr);
    virtual ~ZTab();

    // The label shown; the view's name until set.
    void SetLabel(const char* label) { mLabel = label != nullptr ? label : ""; }
    const char* Label() const;
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    bool IsSelected() const { return mSelected; }
    ZView* View() const { return mView; }
    // Replaces the tab's view (the old one is deleted unless it is shown).
    void SetView(ZView* view);

    virtual void DrawTab(ZView* owner, ZRect frame, bool selected);

private:
    friend class ZTabView;

    std::string mLabel;
    ZView* mView;
    bool mEnabled = true;
    bool mSelected = false;
};

class ZTabView : public ZView {
public:
    ZTabView(ZRect frame, const char* name, button_width width = Z_WIDTH_AS_USUAL,
             uint32 resizingMode = Z_FOLLOW_ALL, uint32 flags = Z_WILL_DRAW | Z_NAVIGABLE | Z_FRAME_EVENTS);
    ~ZTabView() override;

    // Adds a tab (a new one when null) for the view; the first tab added is selected.
    void AddTab(ZView* target, ZTab* tab = nullptr);
    // Hands back the tab with its view; when it was selected, the next enabled tab (else
    // the nearest before it) is.
    ZTab* RemoveTab(int32 index);
    ZTab* TabAt(int32 index) const;
    int32 CountTabs() const { return int32(mTabs.size()); }
    ZView* ViewForTab(int32 index) const;
    ZView* ContainerView() const { return mContainer; }

    virtual void Select(int32 index);
    int32 Selection() const { return mSelection; }
    void SetTabHeight(float height);
    float TabHeight() const { return mTabHeight; }
    // In the tab view's coordinates.
    ZRect TabFrame(int32 index) const;

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void MouseDown(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;

private:
    std::vector<std::unique_ptr<ZTab>> mTabs;
    ZView* mContainer;
    button_width mWidth;
    float mTabHeight;
    int32 mSelection = -1;
};
