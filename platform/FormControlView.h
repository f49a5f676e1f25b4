#pragma once
// What every view of a page's form control shares: where its glyph wants it in the page,
// the move there (views here are children of the page view and scroll with it, so a view
// stands at its document position), the page view above it, the page's fonts, and the
// messages that tell the page view about presses. A view belongs to one document; when the
// page view shows another, it removes the old document's control views (RemoveControls), and
// each view and its glyph cut their pointers to each other whichever goes first.

#include "zel/support/SupportDefs.h"

class PageView;
class ZFont;
class ZView;

// The messages a control sends its page view: 'form' plus the control's TYPE value code.
// BUTTON, RESET and SUBMIT carry "InputGlyph" (the control); a script's submission carries
// "Form" instead.
uint32 FormControlCode(int32 type);

class FormControlView {
public:
    // Views wait out of sight here until their glyph is placed.
    static constexpr float kParkedLeft = 32000;

    explicit FormControlView(const void* owner) : mOwner(owner) {}
    virtual ~FormControlView() = default;

    // The glyph is going: the view no longer reaches it.
    virtual void ForgetGlyph() = 0;
    // The view's own ZView.
    virtual ZView* ControlView() = 0;

    void SetDocumentLeft(float left) { mDocumentLeft = left; }
    void SetDocumentTop(float top) { mDocumentTop = top; }
    float DocumentLeft() const { return mDocumentLeft; }
    float DocumentTop() const { return mDocumentTop; }
    // Moves the view to where its glyph wants it, once the glyph has been placed.
    void Position();
    const void* Owner() const { return mOwner; }

    // The nearest page view above the view, or null.
    static PageView* FindPageView(ZView* view);
    // The page's font at an HTML size, fixed or proportional, in the page view's encoding.
    static void PageFont(ZView* view, bool fixed, int32 htmlSize, ZFont* font);
    static void PageFont(PageView* page, bool fixed, int32 htmlSize, ZFont* font);
    // Removes and deletes the page's control views made for the document `owner`.
    static void RemoveControls(ZView* page, const void* owner);
    // Brings the view's place in the page into sight (when it lies in a page view).
    void ShowInPage();
    // Posts a form message about `glyph` to the view's page view.
    static void PostToPage(ZView* view, uint32 what, void* glyph);
    // Called by a glyph that is going: the view forgets it, and goes too when that is safe
    // here (it is in no window, or this thread holds the window); otherwise the page view
    // removes it with the rest of the document's controls.
    static void Release(FormControlView* control);

private:
    const void* mOwner;
    float mDocumentLeft = -1;
    float mDocumentTop = -1;
    float mLastLeft = -1;
    float mLastTop = -1;
};
