/*
 * Lays out a text field above a button and keeps the button's enabled state in step with the
 * field. The field reports edits by calling this view's KeyDown, and the button sends kFindMessage
 * back to this view, which passes the text on to FindWindow::DoFind.
 */
#include "app/FindPanel.h"

#include "app/DialogTextView.h"
#include "app/FindWindow.h"
#include "app/Strings.h"
#include "platform/TextBevel.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Button.h"
#include "zel/interface/Window.h"

FindPanel::FindPanel(ZRect frame, const char* text)
    : ZView(frame, "FindPanel", Z_FOLLOW_LEFT_RIGHT, Z_WILL_DRAW)
{
    // Right and bottom serve as width and height, which holds only for a frame starting at (0, 0),
    // as FindWindow passes it.
    const float width = frame.right;
    const float height = frame.bottom;
    // For a 200 by 64 panel the field starts as (0, 0, 200, 30) and is inset to (8, 8, 192, 22);
    // its text rectangle, in the field's own coordinates, becomes (2, 2, 182, 12).
    ZRect field(frame.left, frame.top, width, height - 34);
    field.InsetBy(8, 8);
    ZRect textRect = field.OffsetToCopy(0, 0);
    textRect.InsetBy(2, 2);
    mTextView = new DialogTextView(field, "ZTextView", textRect, Z_FOLLOW_ALL, Z_WILL_DRAW);
    mTextView->DisallowChar('\n');
    // Set before AddChild, while the field has no parent to notify: KeyDown uses mFindButton,
    // which is still null here. The button's first state is therefore set by hand below.
    mTextView->SetText(text ? text : "");
    AddChild(mTextView);

    ZRect button(width - 100, height - 41, width, height);
    button.InsetBy(10, 11);
    mFindButton = new ZButton(button, "FINDBUTTON", kFindButtonTitle, new ZMessage(kFindMessage),
        Z_FOLLOW_LEFT | Z_FOLLOW_BOTTOM, Z_WILL_DRAW | Z_NAVIGABLE);
    mFindButton->SetEnabled(text && *text);
    AddChild(mFindButton);
}

FindPanel::~FindPanel() = default;

void FindPanel::AttachedToWindow()
{
    ZView::AttachedToWindow();
    SetViewColor(216, 216, 216);
    mFindButton->MakeDefault(true);
    // Makes the button's message arrive in this view's MessageReceived; FindWindow handles the
    // same code when it is posted to the window.
    mFindButton->SetTarget(this);
    mTextView->MakeFocus(true);
    mTextView->SelectAll();
}

void FindPanel::Draw(ZRect)
{
    TextBevel(*this, mTextView->Frame());
}

void FindPanel::MouseDown(ZPoint where)
{
    if (Window())
        Window()->Activate(true);
    ZView::MouseDown(where);
}

void FindPanel::KeyDown(const char*, int32)
{
    bool hasText = mTextView->TextLength() > 0;
    if (hasText != mFindButton->IsEnabled())
        mFindButton->SetEnabled(hasText);
}

void FindPanel::MessageReceived(ZMessage* message)
{
    if (message->what == kFindMessage)
        Find();
    else
        ZView::MessageReceived(message);
}

void FindPanel::Find()
{
    mTextView->SelectAll();
    if (mTextView->TextLength() == 0)
        return;
    // The null window makes DoFind pick the front browser window.
    FindWindow::DoFind(nullptr, mTextView->Text());
}
