#pragma once
// A selection list of SIZE 1: a button-like view showing the chosen option that opens a
// pop-up menu of the options, OPTGROUPs as submenus. Item i of the menu is option i, kept
// by index, so options of a group written apart still map to their own items.

#include <memory>
#include <vector>

#include "platform/SelectView.h"
#include "zel/interface/View.h"

class PageView;
class ZMenuItem;
class ZPopUpMenu;
class ZelSelect;

class MenuView : public ZView, public SelectView {
public:
    MenuView(ZelSelect* glyph, const void* owner, PageView* page);
    ~MenuView() override;

    void GetOptimalSize(float* width, float* height) override;
    void SetOptions() override;
    void Refresh() override;
    void ForgetGlyph() override { mGlyph = nullptr; }
    ZView* ControlView() override { return this; }

    void Draw(ZRect update) override;
    void MouseDown(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;

    ZPopUpMenu* Menu() const { return mMenu.get(); }
    ZMenuItem* ItemAt(int32 index) const;

private:
    void DoMenu(bool keyboard);

    ZelSelect* mGlyph;
    std::unique_ptr<ZPopUpMenu> mMenu;
    std::vector<ZMenuItem*> mItems;
    float mWidest = 0;
};
