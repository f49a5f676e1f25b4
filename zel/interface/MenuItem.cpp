/*
 * Keeps the state of one menu entry, measures and draws it, sends its message and converts it to
 * and from an archive. Changes are reported to the menu through mMenu, which is null while the
 * item is in no menu, so each use checks it first. The menu's layout and radio mode alter how an
 * item draws and marks itself. ZSeparatorItem reuses the archiving but fixes its own size, look
 * and disabled state.
 */
#include "zel/interface/MenuItem.h"

#include <cctype>
#include <cmath>

#include "zel/app/ZMessage.h"
#include "zel/interface/ControlLook.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/Menu.h"
#include "zel/kernel/OS.h"

namespace {

constexpr float kMarkWidth = 18;     // room at the left for the mark
constexpr float kRightMargin = 10;
constexpr float kShortcutGap = 24;   // between the label and the shortcut
constexpr float kSeparatorHeight = 7;

}  // namespace

// The item starts without a target; a menu bar or menu field fills one in when it is attached to a
// window.
ZMenuItem::ZMenuItem(const char* label, ZMessage* message, char shortcut, uint32 modifiers)
    : ZInvoker(message, nullptr), mLabel(label != nullptr ? label : ""), mShortcut(shortcut), mModifiers(modifiers)
{
}

ZMenuItem::ZMenuItem(ZMenu* submenu, ZMessage* message) : ZInvoker(message, nullptr), mSubmenu(submenu)
{
    // The link is made in both directions: the item holds the submenu, and the submenu knows the
    // item it opens from.
    if (submenu != nullptr) {
        mLabel = submenu->Name() != nullptr ? submenu->Name() : "";
        submenu->mSuperitem = this;
    }
}

// Fields absent from the archive get defaults: an empty label, no shortcut, enabled and unmarked.
// The flag is stored as "_disabled", so its absence means enabled.
ZMenuItem::ZMenuItem(ZMessage* archive)
    : mLabel(archive->GetString("_label", "")), mShortcut(char(archive->GetInt32("_shortcut", 0))),
      mModifiers(uint32(archive->GetInt32("_mods", 0))), mEnabled(!archive->GetBool("_disabled", false)),
      mMarked(archive->GetBool("_marked", false))
{
    // The message is handed to SetMessage only when the archive held one; otherwise it is deleted
    // here and the item has none.
    ZMessage* message = new ZMessage;
    if (archive->FindMessage("_msg", message) == Z_OK)
        SetMessage(message);
    else
        delete message;
    ZMessage submenu;
    if (archive->FindMessage("_submenu", &submenu) == Z_OK) {
        mSubmenu = dynamic_cast<ZMenu*>(instantiate_object(&submenu));
        if (mSubmenu != nullptr)
            mSubmenu->mSuperitem = this;
    }
}

ZArchivable* ZMenuItem::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZMenuItem") ? new ZMenuItem(archive) : nullptr;
}

// A shallow archive leaves out the submenu. A deep one adds it only if the submenu itself archives
// with Z_OK.
status_t ZMenuItem::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZArchivable::Archive(archive, deep);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "ZMenuItem");
    archive->AddString("_label", mLabel.c_str());
    if (Message() != nullptr)
        archive->AddMessage("_msg", *Message());
    archive->AddInt32("_shortcut", mShortcut);
    archive->AddInt32("_mods", int32(mModifiers));
    archive->AddBool("_disabled", !mEnabled);
    archive->AddBool("_marked", mMarked);
    ZMessage submenu;
    if (deep && mSubmenu != nullptr && mSubmenu->Archive(&submenu, true) == Z_OK)
        archive->AddMessage("_submenu", submenu);
    return Z_OK;
}

ZMenuItem::~ZMenuItem()
{
    delete mSubmenu;
}

void ZMenuItem::SetLabel(const char* label)
{
    mLabel = label != nullptr ? label : "";
    // A new label can change the item's width, so the menu is told of the change; SetEnabled keeps
    // the size and only redraws the frame.
    if (mMenu != nullptr)
        mMenu->ItemChanged();
}

void ZMenuItem::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (mMenu != nullptr)
        mMenu->Invalidate(mFrame);
}

bool ZMenuItem::IsEnabled() const
{
    return mEnabled && (mMenu == nullptr || mMenu->IsEnabled());
}

// Marking in radio mode first clears the others, writing mMarked directly so that SetMarked is not
// re-entered for them. Unmarking leaves the others alone, so a radio menu can end up with no mark.
// Only a new mark is reported through MarkChanged.
void ZMenuItem::SetMarked(bool marked)
{
    if (marked && mMenu != nullptr && mMenu->IsRadioMode()) {
        for (int32 i = 0; i < mMenu->CountItems(); i++) {
            ZMenuItem* other = mMenu->ItemAt(i);
            if (other != this && other->mMarked) {
                other->mMarked = false;
                mMenu->Invalidate(other->mFrame);
            }
        }
    }
    mMarked = marked;
    if (mMenu != nullptr) {
        mMenu->Invalidate(mFrame);
        if (marked)
            mMenu->MarkChanged(this);
    }
}

void ZMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
    mShortcut = shortcut;
    mModifiers = modifiers;
    if (mMenu != nullptr)
        mMenu->ItemChanged();
}

char ZMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers != nullptr)
        *modifiers = mModifiers;
    return mShortcut;
}

status_t ZMenuItem::Invoke(const ZMessage* message)
{
    // A message passed in takes precedence over the item's own. With neither there is nothing to
    // send.
    const ZMessage* model = message != nullptr ? message : Message();
    if (model == nullptr)
        return Z_BAD_VALUE;
    // The extra fields go into a copy, so the stored message does not gather them over repeated
    // choices.
    ZMessage copy(*model);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    // An item outside a menu reports index -1.
    copy.AddInt32("index", mMenu != nullptr ? mMenu->IndexOf(this) : -1);
    return ZInvoker::Invoke(&copy);
}

// Ctrl is added for every shortcut, after the other modifiers: 'z' with Z_SHIFT_KEY gives
// "Shift+Ctrl+Z". No shortcut gives an empty string.
std::string ZMenuItem::ShortcutText() const
{
    if (mShortcut == 0)
        return std::string();
    std::string text;
    if (mModifiers & Z_SHIFT_KEY)
        text += "Shift+";
    if (mModifiers & Z_OPTION_KEY)
        text += "Alt+";
    text += "Ctrl+";
    // The cast to uint8 matters because toupper is undefined for negative values other than EOF,
    // which a signed char could produce.
    text += char(std::toupper(uint8(mShortcut)));
    return text;
}

// The owner supplies the font measurements. A label 40.2 wide without shortcut or submenu gives 18
// + 41 + 10 = 69. Either output pointer may be null.
void ZMenuItem::GetContentSize(float* width, float* height, const ZView* owner) const
{
    float shortcut = mShortcut != 0 ? kShortcutGap + owner->StringWidth(ShortcutText().c_str()) : 0;
    // A submenu's arrow takes the place of the shortcut, so only the gap is reserved.
    if (mSubmenu != nullptr)
        shortcut = kShortcutGap;
    if (width != nullptr)
        *width = kMarkWidth + std::ceil(owner->StringWidth(mLabel.c_str()) + shortcut) + kRightMargin;
    if (height != nullptr)
        *height = ControlLook::LineHeight(owner) + 6;
}

// The whole frame is filled first, which wipes an earlier highlight. A disabled item never shows
// the highlight, even when asked to.
void ZMenuItem::Draw(ZView* owner, bool highlighted)
{
    bool enabled = IsEnabled();
    rgb_color back = highlighted && enabled ? ui_color(Z_CONTROL_HIGHLIGHT_COLOR) : owner->ViewColor();
    owner->SetHighColor(back);
    owner->FillRect(mFrame);
    // In a bar the label starts 8 from the left instead of leaving the mark's 18, and a submenu
    // gets no arrow.
    bool inBar = mMenu != nullptr && mMenu->Layout() == Z_ITEMS_IN_ROW;
    float left = mFrame.left + (inBar ? 8 : kMarkWidth);
    float baseline = ControlLook::CenteredBaseline(owner, mFrame);
    ControlLook::DrawLabel(owner, mLabel.c_str(), ZPoint(left, baseline), enabled);
    if (mMarked) {
        // The mark is a 6 by 6 square, both edges included: with the baseline at 20 it covers rows
        // 13 to 18.
        ZRect mark(mFrame.left + 6, baseline - 7, mFrame.left + 11, baseline - 2);
        owner->SetHighColor(ui_color(Z_CONTROL_TEXT_COLOR));
        owner->FillRect(mark);
    }
    if (mSubmenu != nullptr && !inBar) {
        float middle = std::floor((mFrame.top + mFrame.bottom) / 2);
        ZPoint arrow[] = {ZPoint(mFrame.right - 10, middle - 4), ZPoint(mFrame.right - 6, middle),
                          ZPoint(mFrame.right - 10, middle + 4)};
        owner->SetHighColor(ui_color(Z_CONTROL_TEXT_COLOR));
        owner->FillPolygon(arrow, 3);
    } else if (mShortcut != 0) {
        std::string text = ShortcutText();
        // The text is placed from the right margin backwards, so shortcuts of different widths end
        // in one column.
        float x = mFrame.right - kRightMargin - owner->StringWidth(text.c_str());
        ControlLook::DrawLabel(owner, text.c_str(), ZPoint(x, baseline), enabled);
    }
}

ZSeparatorItem::ZSeparatorItem() : ZMenuItem("", nullptr)
{
    // The base version is named explicitly because this class's own SetEnabled does nothing.
    ZMenuItem::SetEnabled(false);
}

ZSeparatorItem::ZSeparatorItem(ZMessage* archive) : ZMenuItem(archive)
{
    // Overrides whatever enabled state the archive carried.
    ZMenuItem::SetEnabled(false);
}

ZArchivable* ZSeparatorItem::Instantiate(ZMessage* archive)
{
    return validate_instantiation(archive, "ZSeparatorItem") ? new ZSeparatorItem(archive) : nullptr;
}

status_t ZSeparatorItem::Archive(ZMessage* archive, bool deep) const
{
    // The base fields go in first; if that fails, its status is returned and the separator's class
    // name is not added.
    status_t status = ZMenuItem::Archive(archive, deep);
    if (status == Z_OK)
        archive->AddString("class", "ZSeparatorItem");
    return status;
}

// Deliberately empty, so callers that enable every item of a menu cannot make a separator
// selectable.
void ZSeparatorItem::SetEnabled(bool)
{
}

void ZSeparatorItem::GetContentSize(float* width, float* height, const ZView*) const
{
    // Width 0 lets the other items decide how wide the menu is.
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = kSeparatorHeight;
}

void ZSeparatorItem::Draw(ZView* owner, bool)
{
    ZRect frame = Frame();
    owner->SetHighColor(owner->ViewColor());
    owner->FillRect(frame);
    // Rounding down puts the line on a whole row: top 20 and bottom 27 give 23.
    float middle = std::floor((frame.top + frame.bottom) / 2);
    owner->SetHighColor(make_color(152, 152, 152));
    owner->StrokeLine(ZPoint(frame.left + 2, middle), ZPoint(frame.right - 2, middle));
}
