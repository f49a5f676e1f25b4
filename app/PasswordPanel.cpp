/*
 * Builds the password dialog's contents from top to bottom and turns its button messages into an
 * answer. Each layout helper takes the top edge for its part and returns the bottom edge it
 * reached, which places the next part and finally sets the panel's height. The answer is written
 * through a pointer into the window, which passes it on when it is destroyed, so it must be
 * complete before the window is asked to quit.
 */
#include "app/PasswordPanel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/Strings.h"
#include "app/TabTextView.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Button.h"
#include "zel/interface/CheckBox.h"
#include "zel/interface/ControlLook.h"
#include "zel/interface/Window.h"

namespace {

constexpr float kInset = 10;
constexpr float kRowSpacing = 24;  // from one field to the next
constexpr float kLabelGap = 8;
constexpr float kButtonWidth = 75;
constexpr float kButtonHeight = 24;

bool IsControlByte(uint8 byte)
{
    return byte < 0x20 || byte == 0x7f;
}

}  // namespace

// The height of 99 is provisional and is replaced by the last line of the constructor. Rectangles
// include their right and bottom edges, hence width - 1: a width of 300 runs from 0 to 299.
PasswordPanel::PasswordPanel(float width, const PasswordPrompt& prompt, PasswordAnswer* answer)
    : ZView(ZRect(0, 0, width - 1, 99), "PasswordPanel", Z_FOLLOW_ALL, Z_WILL_DRAW), mAnswer(answer)
{
    SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    ZString text;
    text.SetToFormat(kPasswordDialogPrompt, ShownRealm(prompt.realm).String());
    float bottom = AddText(text.String(), kInset);
    // The site line is a view of its own, below the server's text, and names the host the
    // connection really goes to.
    text.SetToFormat(prompt.secure ? kPasswordSiteSecure : kPasswordSiteNotSecure, prompt.host.String());
    bottom = AddText(text.String(), bottom + 4);
    bottom = AddFields(bottom + 8);
    bottom = AddControls(bottom);
    ResizeTo(width - 1, bottom + kInset);
}

ZString PasswordPanel::ShownRealm(const ZString& realm)
{
    std::string shown(realm.String());
    std::replace_if(shown.begin(), shown.end(), [](char c) { return IsControlByte(uint8(c)); }, ' ');
    if (shown.size() > kMaxShownRealm) {
        // Backs up over UTF-8 continuation bytes so that no character is split. If a two-byte
        // character fills bytes 119 and 120, the cut starts at 120, finds a continuation byte,
        // moves to 119 and drops the whole character.
        size_t cut = kMaxShownRealm;
        while (cut > 0 && (uint8(shown[cut]) & 0xC0) == 0x80)
            cut--;
        shown.resize(cut);
    }
    return ZString(shown.c_str());
}

float PasswordPanel::AddText(const char* text, float top)
{
    ZRect frame(kInset, top, Bounds().right - kInset, top + 20);
    ZTextView* view = new ZTextView(frame, "", frame.OffsetToCopy(0, 0), Z_FOLLOW_LEFT_RIGHT, Z_WILL_DRAW);
    view->SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    view->MakeEditable(false);
    view->MakeSelectable(false);
    view->SetWordWrap(true);
    view->SetText(text);
    // The height can be measured only now, because the number of lines depends on the width, the
    // word wrap and the text set above. The frame's first height of 20 is a placeholder.
    view->ResizeTo(frame.Width(), std::ceil(view->TextHeight(0, view->CountLines() - 1)));
    AddChild(view);
    return view->Frame().bottom;
}

float PasswordPanel::AddFields(float top)
{
    const float labelWidth = std::ceil(std::max(StringWidth(kUsernamePrompt), StringWidth(kPasswordPrompt)));
    // Both fields start at the same place, right of the wider label; the extra 2 leaves room for
    // the bevel.
    const float left = kInset + labelWidth + kLabelGap + 2;
    const float height = ControlLook::LineHeight(this) + 2;
    // Each field sits inside a two-pixel sunken bevel that the panel draws.
    mUser = new TabTextView(ZRect(left, top + 2, Bounds().right - kInset - 2, top + 2 + height - 1), kUsernamePrompt,
                            Masking::Plain);
    mPassword = new TabTextView(mUser->Frame().OffsetByCopy(0, kRowSpacing), kPasswordPrompt, Masking::Masked);
    AddChild(mUser);
    AddChild(mPassword);
    return mPassword->Frame().bottom + 2;
}

float PasswordPanel::AddControls(float top)
{
    mRemember = new ZCheckBox(ZRect(kInset, top + 6, Bounds().right - kInset, top + 25), "Remember",
                              kRememberPasswordLabel, nullptr);
    float checkWidth, checkHeight;
    mRemember->GetPreferredSize(&checkWidth, &checkHeight);
    // Shrinks the box to its preferred width, but never lets it grow past the panel's inset.
    mRemember->ResizeTo(std::min(checkWidth, mRemember->Frame().Width()), checkHeight);
    AddChild(mRemember);
    const float buttonTop = mRemember->Frame().bottom + 10;
    const float right = Bounds().right - kInset;
    mOK = new ZButton(ZRect(right - kButtonWidth + 1, buttonTop, right, buttonTop + kButtonHeight - 1), "okButton",
                      kOKButtonTitle, new ZMessage(kOK));
    // Moving by the button width plus the inset, 85 in all, leaves a gap of 10 between the two
    // buttons.
    mCancel = new ZButton(mOK->Frame().OffsetByCopy(-(kButtonWidth + kInset), 0), "cancelButton", kCancelButtonTitle,
                          new ZMessage(kCancel));
    AddChild(mCancel);
    AddChild(mOK);
    return mOK->Frame().bottom;
}

void PasswordPanel::AttachedToWindow()
{
    ZView::AttachedToWindow();
    // Done here and not in the constructor, because targets and focus need the window the panel is
    // attached to. The buttons report to the panel, whose MessageReceived handles them.
    mOK->SetTarget(this);
    mCancel->SetTarget(this);
    mOK->MakeDefault(true);
    mUser->MakeFocus();
}

void PasswordPanel::Draw(ZRect)
{
    DrawField(mUser, kUsernamePrompt);
    DrawField(mPassword, kPasswordPrompt);
}

void PasswordPanel::DrawField(TabTextView* field, const char* label)
{
    const ZRect bevel = field->Frame().InsetByCopy(-2, -2);
    ControlLook::DrawFrame(this, bevel, false, nullptr);
    if (field->IsFocus())
        ControlLook::DrawFocusMark(this, bevel.InsetByCopy(1, 1));
    ControlLook::DrawLabel(this, label, ZPoint(kInset, ControlLook::CenteredBaseline(this, bevel)), true);
}

void PasswordPanel::MessageReceived(ZMessage* message)
{
    switch (message->what) {
    case kOK:
        mAnswer->confirmed = true;
        mAnswer->user = mUser->ActualText().c_str();
        {
            // A string frees its memory without clearing it, so this copy of the password is
            // overwritten first; explicit_bzero is not optimised away as a plain memset could be.
            // The window's destructor clears the copy in the answer.
            std::string password = mPassword->ActualText();
            mAnswer->password = password.c_str();
            explicit_bzero(password.data(), password.size());
        }
        mAnswer->remember = mRemember->Value() != 0;
        Close();
        break;
    case kCancel:
        Close();
        break;
    case kSwitchField: {
        // Focus on the user field moves to the password; from anywhere else it goes to the user
        // field. Selecting the text lets typing replace it.
        TabTextView* next = mUser->IsFocus() ? mPassword : mUser;
        next->MakeFocus();
        next->SelectAll();
        break;
    }
    default:
        ZView::MessageReceived(message);
    }
}

void PasswordPanel::Close()
{
    // Posted and not carried out at once, so the panel is not destroyed with its window while it
    // is still handling a message. Without a window nothing happens.
    if (Window() != nullptr)
        Window()->PostMessage(Z_QUIT_REQUESTED);
}
