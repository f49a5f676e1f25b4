/*
 * Shows one line of status text and, when secure, a padlock, on a bar under a two-pixel top edge.
 * Changes arrive as messages or direct calls, and both paths hand them to mText, which decides
 * what the line says. Each setter puts the old text aside first, then lets TextChanged invalidate
 * only what differs. Draw later paints from the stored state, so nothing is painted when a change
 * comes in.
 */
#include "app/ProgressView.h"

#include <algorithm>

#include "app/HTMLView.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Font.h"

ProgressView::ProgressView(ZRect frame, const char* name, uint32 resizingMode, bool showsPadlock)
    : ZView(frame, name, resizingMode, Z_WILL_DRAW | Z_FRAME_EVENTS),
      mTextStart(kTextStart),
      mShowsPadlock(showsPadlock)
{
}

void ProgressView::AttachedToWindow()
{
    ZView::AttachedToWindow();
    SetViewColor(216, 216, 216);
    // The low colour matches the view colour so that the smoothed edges of the text blend into the
    // bar.
    SetLowColor(216, 216, 216);
    SetFont(&zel_plain_font());
}

void ProgressView::MessageReceived(ZMessage* message)
{
    switch (message->what) {
        case kProgressMessage: {
            int32 status = 1;
            int32 done = -1;
            int32 of = -1;
            message->FindInt32("status", &status);
            message->FindInt32("done", &done);
            message->FindInt32("of", &of);
            const char* host = nullptr;
            const char* request = nullptr;
            message->FindString("Host", &host);
            message->FindString("Request", &request);
            // Report replaces the text, so the old one is saved first; TextChanged needs it to
            // measure the unchanged start.
            ZString old(mText.Text());
            TextChanged(old, mText.Report(status, done, of, host, request));
            break;
        }
        case kProgressTextMessage: {
            const char* text = nullptr;
            if (message->FindString("str", &text) == Z_OK)
                SetStatusStr(text);
            break;
        }
        case kProgressClearMessage: ClearStatus(); break;
        case kProgressLockMessage: {
            bool locked = false;
            message->FindBool("locked", &locked);
            mSecure = locked;
            // The padlock moves the text from 6 to 19 pixels, so the whole bar is redrawn, not
            // just a tail. Draw then updates mTextStart.
            Invalidate();
            break;
        }
        default: ZView::MessageReceived(message);
    }
}

void ProgressView::SetStatus(int32 status, int32 done, int32 of)
{
    ZString old(mText.Text());
    mText.SetStatus(status, done, of);
    // ProgressText::SetStatus returns nothing, so the change is found by comparing the texts.
    TextChanged(old, old != mText.Text());
}

void ProgressView::SetStatusStr(const char* text)
{
    ZString old(mText.Text());
    TextChanged(old, mText.SetStatusStr(text));
}

void ProgressView::ClearStatus()
{
    ZString old(mText.Text());
    TextChanged(old, mText.ClearStatus());
}

void ProgressView::SetDefaultStatus(const char* text)
{
    ZString old(mText.Text());
    TextChanged(old, mText.SetDefaultStatus(text));
}

void ProgressView::TextChanged(const ZString& old, bool changed)
{
    // Without a window there is nothing to invalidate, but mText already holds the new text for a
    // later Draw.
    if (!changed || !Window())
        return;
    // Only the tail after the part both texts share is drawn again, down to the bottom edge,
    // which descenders reach.
    int32 kept = std::min(mText.KeptPrefix(), old.Length());
    // With the text starting at 6 and a shared part 40 wide, redrawing begins at 46.
    float x = mTextStart + StringWidth(old.String(), kept);
    ZRect bounds = Bounds();
    ZRect area(bounds.left + 2, bounds.top + 2, bounds.right - 2, bounds.bottom);
    area.left = std::max(area.left, bounds.left + x);
    // When the shared part already reaches past the right edge, the area is empty and no redraw is
    // asked for.
    if (area.left <= area.right)
        Invalidate(area);
}

void ProgressView::Draw(ZRect updateRect)
{
    ZRect bounds = Bounds();
    SetHighColor(152, 152, 152);
    StrokeLine(ZPoint(bounds.left, bounds.top), ZPoint(bounds.right, bounds.top));
    SetHighColor(255, 255, 255);
    StrokeLine(ZPoint(bounds.left, bounds.top + 1), ZPoint(bounds.right, bounds.top + 1));
    if (mShowsPadlock) {
        // Only a view that shows padlocks moves its text; otherwise mTextStart keeps its
        // constructor value, whatever mSecure says.
        mTextStart = mSecure ? kTextStartWithPadlock : kTextStart;
        if (mSecure)
            DrawPadlock();
    }
    SetHighColor(0, 0, 0);
    const char* text = mText.Text();
    // The text is skipped when the update ends left of it, as when only the padlock's strip is
    // redrawn.
    if (*text && bounds.left + mTextStart < updateRect.right)
        DrawString(text, ZPoint(bounds.left + mTextStart, bounds.bottom - 2));
}

// A small closed padlock, 12 by 13 pixels: a gold body under a grey shackle.
void ProgressView::DrawPadlock()
{
    ZRect bounds = Bounds();
    float left = bounds.left;
    float top = bounds.top + 1;
    SetHighColor(90, 90, 90);
    // The arc is the upper half of its box, so it ends at the middle, top + 5, where the two legs
    // take over.
    StrokeArc(ZRect(left + 2, top + 1, left + 9, top + 9), 0, 180);
    StrokeLine(ZPoint(left + 2, top + 5), ZPoint(left + 2, top + 6));
    StrokeLine(ZPoint(left + 9, top + 5), ZPoint(left + 9, top + 6));
    SetHighColor(212, 170, 40);
    FillRect(ZRect(left + 1, top + 6, left + 10, top + 12));
    SetHighColor(120, 90, 10);
    StrokeRect(ZRect(left + 1, top + 6, left + 10, top + 12));
    FillRect(ZRect(left + 5, top + 8, left + 6, top + 10));
}

// Clicks end here: the base class is not called.
void ProgressView::MouseDown(ZPoint where)
{
    (void)where;
}
