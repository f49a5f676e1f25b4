/*
 * Draws the chosen option in a raised box and opens a pop-up menu on a click or the space key.
 * SetOptions builds the menu and mItems side by side, so that a position in mItems is also the
 * option's index. Refresh copies the selected state into the item marks, and DoMenu turns the
 * chosen item back into an index for the glyph. The text drawn comes from the glyph, not from the
 * menu's marks.
 */
#include "platform/MenuView.h"

#include <cmath>
#include <cstring>

#include "layout/Option.h"
#include "platform/PageView.h"
#include "platform/ZelSelect.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuItem.h"
#include "zel/interface/PopUpMenu.h"
#include "zel/interface/Window.h"

namespace {

constexpr rgb_color Grey(uint8 level)
{
    return {level, level, level, 255};
}

}  // namespace

MenuView::MenuView(ZelSelect* glyph, const void* owner, PageView* page)
    : ZView(ZRect(0, 0, 200, 24), "MenuView", 0x1212, 0x22000000), SelectView(owner), mGlyph(glyph)
{
    ZFont font;
    GetFont(&font);
    PageFont(page, false, 3, &font);
    SetFont(&font);
    SetViewColor(Grey(208));
}

MenuView::~MenuView()
{
    if (mGlyph)
        mGlyph->ForgetView(this);
}

ZMenuItem* MenuView::ItemAt(int32 index) const
{
    return index >= 0 && index < int32(mItems.size()) ? mItems[size_t(index)] : nullptr;
}

void MenuView::SetOptions()
{
    // These pointers lead into the old menu, which the assignment below destroys, so they are
    // dropped first. Without a glyph the new menu stays empty.
    mItems.clear();
    mWidest = 0;
    mMenu = std::make_unique<ZPopUpMenu>("Popup", false, false);
    if (!mGlyph)
        return;
    for (Option* option = mGlyph->OptionAt(0); option; option = option->NextOption()) {
        ZMenu* target = mMenu.get();
        if (*option->Group()) {
            ZMenuItem* group = nullptr;
            // A group's submenu is looked up by label before one is made, so options of the same
            // group share it. Testing Submenu() keeps a plain option with the same text from being
            // taken for the group.
            for (int32 i = 0; i < mMenu->CountItems() && !group; i++) {
                ZMenuItem* item = mMenu->ItemAt(i);
                if (item->Submenu() && strcmp(item->Label(), option->Group()) == 0)
                    group = item;
            }
            if (!group) {
                mMenu->AddItem(new ZMenu(option->Group()));
                // AddItem was given a menu, not an item, so the item that holds it is fetched from
                // the end.
                group = mMenu->ItemAt(mMenu->CountItems() - 1);
            }
            target = group->Submenu();
        }
        const char* label = option->Text();
        ZMenuItem* item = nullptr;
        // A separator is put into mItems like any other item; leaving it out would shift the index
        // of every later option.
        if (strcmp(label, "-") == 0 || strcmp(label, "- ") == 0)
            item = new ZSeparatorItem;
        else
            item = new ZMenuItem(label, new ZMessage('item'));
        target->AddItem(item);
        mItems.push_back(item);
        // A label 100 pixels wide asks for 139. The 15 is the inset at which Draw starts the text.
        mWidest = std::max(mWidest, StringWidth(label) + 15 + 24);
    }
    Refresh();
}

void MenuView::Refresh()
{
    if (!mGlyph)
        return;
    int32 index = 0;
    for (Option* option = mGlyph->OptionAt(0); option; option = option->NextOption(), index++) {
        if (ZMenuItem* item = ItemAt(index); item && item->IsMarked() != option->IsSelected())
            item->SetMarked(option->IsSelected());
    }
    Invalidate();
}

void MenuView::GetOptimalSize(float* width, float* height)
{
    // Ascent 10.2 and descent 2.9 add up to 13.1, rounded up to 14, so the height is 21.
    font_height metrics;
    GetFontHeight(&metrics);
    *width = std::ceil(mWidest);
    *height = std::ceil(metrics.ascent + metrics.descent) + 7;
}

void MenuView::Draw(ZRect)
{
    ZRect bounds = Bounds();
    SetHighColor(Grey(96));
    StrokeRect(bounds);
    bounds.InsetBy(1, 1);
    // Light left and top edges against darker right and bottom ones make the box look raised.
    SetHighColor(Grey(240));
    StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
    StrokeLine(bounds.LeftTop(), bounds.RightTop());
    SetHighColor(Grey(128));
    StrokeLine(bounds.RightTop(), bounds.RightBottom());
    StrokeLine(bounds.RightBottom(), bounds.LeftBottom());
    SetLowColor(Grey(208));
    SetHighColor(Grey(0));
    // With no glyph or no selected option the box is drawn without text.
    int32 selected = mGlyph ? mGlyph->GetSelectedIndex() : -1;
    if (Option* option = mGlyph && selected >= 0 ? mGlyph->OptionAt(selected) : nullptr)
        DrawString(option->Text(), ZPoint(bounds.left + 15, bounds.bottom - 4));
    // Without the focus the line is drawn in the background grey, which leaves no mark.
    SetHighColor(IsFocus() ? ui_color(Z_KEYBOARD_NAVIGATION_COLOR) : Grey(208));
    StrokeLine(ZPoint(bounds.left + 15, bounds.bottom - 2), ZPoint(bounds.right - 15, bounds.bottom - 2));
}

void MenuView::MouseDown(ZPoint)
{
    DoMenu(false);
}

void MenuView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && bytes[0] == Z_SPACE)
        DoMenu(true);
    else
        ZView::KeyDown(bytes, numBytes);
}

void MenuView::MakeFocus(bool focus)
{
    ZView::MakeFocus(focus);
    if (focus)
        ShowInPage();
    Invalidate();
}

// The menu runs on the window's thread until the user chooses or closes it.
void MenuView::DoMenu(bool keyboard)
{
    if (!mMenu || !Window())
        return;
    ZPoint where = ConvertToScreen(ZPoint(Bounds().left + 1, Bounds().top + 1));
    ZMenuItem* chosen = mMenu->Go(where, false, keyboard, ConvertToScreen(Bounds()), false);
    // The menu's window took the activation (the news may still wait in the queue): the
    // page's window takes it back after that, so the next click acts at once.
    if (Window())
        Window()->Activate(true);
    // The glyph is tested after the menu has closed, since the view may have been told to forget
    // it while the menu was open.
    if (!chosen || !mGlyph)
        return;
    // The item's place within its own submenu would not do here: only its position in mItems
    // counts through all groups.
    for (size_t i = 0; i < mItems.size(); i++) {
        if (mItems[i] == chosen) {
            mGlyph->Choose(int32(i));
            break;
        }
    }
    Invalidate();
}
