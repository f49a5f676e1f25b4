/*
 * Lays out and paints the strip and passes its clicks on. InitData builds the children from the
 * right edge leftwards and gives the location field what width remains. Later calls find the
 * buttons again by the names in kButtonNames, so a button left out at construction is simply not
 * found. Calls that change buttons hold the window's lock when there is a window.
 */
#include "app/URLView.h"

#include <cmath>

#include "app/Kiravo.h"
#include "app/Preferences.h"
#include "app/TBitmapButton.h"
#include "app/ToolbarIcons.h"
#include "app/URLTextControl.h"
#include "zel/app/AppDefs.h"
#include "zel/interface/Window.h"

namespace {

// Indexed by ButtonIndex, so the order must follow that enum; the names must equal those InitData
// gives the buttons.
const char* const kButtonNames[URLView::kButtonCount] = {"back", "forw", "stop", "relo", "home", "srch"};

}  // namespace

URLView::URLView(ZRect frame, const char* name)
    : ZView(frame, name, Z_FOLLOW_LEFT_RIGHT | Z_FOLLOW_TOP, Z_WILL_DRAW | Z_FRAME_EVENTS | Z_NAVIGABLE_JUMP),
      mLastWidth(frame.Width())
{
    SetLowColor(210, 210, 210);
    InitData();
}

void URLView::InitData()
{
    ZRect b = Bounds();
    uint32 follow = Z_FOLLOW_RIGHT | Z_FOLLOW_TOP;
    // Each button is 36 wide and the next starts 38 further left. With b.right at 600, Home spans
    // 559 to 595 and Search 521 to 557; Back then starts at 369 and the field stops at 364.
    // Without Search the row ends 38 further right and the field gains that width.
    ZRect frame(b.right - 41, b.top + 3, b.right - 5, b.top + 23);
    AddChild(new TBitmapButton(frame, "home", kHomeIcon, new ZMessage(kGoHomeCommand), follow));
    if (!gPreferences.GetString("SearchURL", "").IsEmpty()) {
        frame.OffsetBy(-38, 0);
        AddChild(new TBitmapButton(frame, "srch", kSearchIcon, new ZMessage(kGoSearchCommand), follow));
    }
    struct Row {
        const char* name;
        int32 icon;
        uint32 command;
    };
    const Row rows[] = {{"relo", kReloadIcon, kReloadCommand}, {"stop", kStopIcon, kStopLoadingCommand},
        {"forw", kForwardIcon, kGoForwardCommand}, {"back", kBackIcon, kGoBackCommand}};
    for (const Row& row : rows) {
        frame.OffsetBy(-38, 0);
        auto* button = new TBitmapButton(frame, row.name, row.icon, new ZMessage(row.command), follow);
        // Back, Forward and Stop start disabled and wait for SetButtonEnabled; Reload can be
        // pressed from the start.
        if (row.command != kReloadCommand)
            button->SetEnabled(false);
        AddChild(button);
    }
    ZRect field(b.left + 21, b.top, frame.left - 5, b.top + 20);
    mTextControl = new URLTextControl(field);
    float width = 0;
    float height = 0;
    mTextControl->GetPreferredSize(&width, &height);
    mTextControl->ResizeTo(field.Width(), height);
    // Centred, rounding up: a field 20 high in bounds 27 high goes to 4, not 3.5.
    mTextControl->MoveTo(field.left, std::ceil((b.Height() - height) / 2));
    AddChild(mTextControl);
}

void URLView::AttachedToWindow()
{
    ZView::AttachedToWindow();
    SetViewColor(210, 210, 210);
    SetLowColor(210, 210, 210);
}

void URLView::SetTargetForButtons(ZHandler* handler)
{
    ZWindow* window = Window();
    // Outside a window there is nothing to lock and the buttons are changed directly. When Lock
    // fails, nothing is changed and Unlock must not be called.
    if (window && !window->Lock())
        return;
    for (TBitmapButton* button = nullptr; const char* name : kButtonNames) {
        button = dynamic_cast<TBitmapButton*>(FindView(name));
        if (button)
            button->SetTarget(handler);
    }
    if (window)
        window->Unlock();
}

TBitmapButton* URLView::Button(int32 index) const
{
    if (index < 0 || index >= kButtonCount)
        return nullptr;
    return dynamic_cast<TBitmapButton*>(FindView(kButtonNames[index]));
}

void URLView::SetButtonEnabled(int32 index, bool enabled)
{
    ZWindow* window = Window();
    if (window && !window->Lock())
        return;
    if (TBitmapButton* button = Button(index))
        button->SetEnabled(enabled);
    if (window)
        window->Unlock();
}

void URLView::FrameResized(float width, float height)
{
    (void)height;
    if (width == mLastWidth)
        return;
    mTextControl->Invalidate();
    Invalidate();
    if (Window())
        Window()->UpdateIfNeeded();
    mLastWidth = width;
}

void URLView::Draw(ZRect updateRect)
{
    (void)updateRect;
    ZRect b = Bounds();
    SetHighColor(LowColor());
    // The outermost edge is left to the lines below: white at left and top, darker grey at right
    // and bottom.
    FillRect(b.InsetByCopy(1, 1));
    SetHighColor(255, 255, 255);
    StrokeLine(b.LeftBottom(), b.LeftTop());
    StrokeLine(b.LeftTop(), b.RightTop());
    SetHighColor(190, 190, 190);
    StrokeLine(b.RightTop(), b.RightBottom());
    StrokeLine(b.RightBottom(), b.LeftBottom());
    DrawPageIcon(this, ZPoint(b.left + 7, b.top + 6));
}

void URLView::MouseDown(ZPoint where)
{
    if (kPageIconRect.Contains(where) && mTextControl) {
        Kiravo::DragLink(mTextControl->Text(), kPageIconRect, this);
        return;
    }
    ZView::MouseDown(where);
}

void URLView::MessageReceived(ZMessage* message)
{
    if (message->what == Z_COPY_TARGET) {
        Kiravo::HandleCopyTarget(message);
        return;
    }
    ZView::MessageReceived(message);
}
