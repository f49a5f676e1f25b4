/*
 * Opens an HTML body as a rendered page and drives its form controls from the test's thread. Open
 * must come first: it waits for the window to settle and then adds a filter, so messages from
 * loading are not recorded. Click and Type send input and wait until the window is idle, after
 * which Submission reads the form and SentMessages copies what the filter gathered in mSent.
 * Helpers that need the window's lock take it themselves and do not hold it while they wait.
 * TearDown takes the filter out before the page is destroyed.
 */
#pragma once
// What the form control tests share: a page with a form shown in an offscreen window, its
// controls by index, clicks and keys at a control's view, the form's submission, and the
// form messages the page view is sent.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/Document.h"
#include "document/Form.h"
#include "layout/InputGlyph.h"
#include "tests/tools/PageRender.h"
#include "zel/app/ZClipboard.h"
#include "zel/app/ZMessageFilter.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/View.h"
#include "zel/interface/Window.h"

class FormPage : public testing::Test {
protected:
    void TearDown() override
    {
        if (mPage && mFilter && mPage->Window()->Lock()) {
            // The filter is deleted here once removed, and it must leave the window before
            // mPage.reset() ends the page.
            mPage->Window()->RemoveCommonFilter(mFilter);
            mPage->Window()->Unlock();
            delete mFilter;
        }
        mPage.reset();
    }

    void Open(const std::string& body, int32 width = 500, int32 height = 400)
    {
        std::string error;
        mPage = RenderedPage::FromHTML("<html><body bgcolor=white>" + body + "</body></html>", width, height, &error);
        ASSERT_TRUE(mPage) << error;
        ASSERT_EQ(DisplayTest::WaitUntilIdle(mPage->Window()), Z_OK);
        mFilter = new RecordingFilter(&mSent);
        ASSERT_TRUE(mPage->Window()->Lock());
        mPage->Window()->AddCommonFilter(mFilter);
        mPage->Window()->Unlock();
    }

    Form* GetForm(int32 index = 0) const
    {
        Form* form = nullptr;
        // Starting from null gives the first form, so index 1 takes two steps.
        for (int32 i = 0; i <= index; i++)
            form = mPage->GetDocument()->GetNextForm(form);
        return form;
    }

    template <typename Control = InputGlyph>
    Control* Input(int32 index, int32 form = 0) const
    {
        Form* owner = GetForm(form);
        // Null also when the control is of another class than the one asked for.
        return owner ? dynamic_cast<Control*>(owner->GetInput(index)) : nullptr;
    }

    ZWindow* Window() const { return mPage->Window(); }

    // A point of the view (its own coordinates) in window coordinates.
    ZPoint InWindow(ZView* view, ZPoint where = ZPoint(4, 4)) const
    {
        EXPECT_TRUE(Window()->Lock());
        ZPoint point = view->ConvertToWindow(where);
        Window()->Unlock();
        return point;
    }

    void Click(ZView* view, ZPoint where = ZPoint(4, 4), uint32 modifiers = 0)
    {
        DisplayTest::Click(Window(), InWindow(view, where), Z_PRIMARY_MOUSE_BUTTON, modifiers);
        Idle();
    }

    // Each UTF-8 character, or each special key byte, as its own key press.
    void Type(const std::string& text, uint32 modifiers = 0)
    {
        for (size_t i = 0; i < text.size();) {
            size_t length = 1;
            // Continuation bytes have 10 as their top bits: for C3 A9 the second byte gives 80
            // under the mask and joins the first, so one key of length 2 is typed.
            while (i + length < text.size() && (uint8(text[i + length]) & 0xC0) == 0x80)
                length++;
            DisplayTest::TypeKey(Window(), text.substr(i, length).c_str(), modifiers);
            i += length;
        }
        Idle();
    }

    void Idle() { ASSERT_EQ(DisplayTest::WaitUntilIdle(Window()), Z_OK); }

    // The form's submission as GET sends it: what follows the '?'.
    std::string Submission(InputGlyph* activator, int32 form = 0)
    {
        ZString url;
        EXPECT_TRUE(mPage->GetDocument()->LockDocAndWindow());
        // A returned body is owned by the caller; without one the data is in the URL, as in
        // /go?t=x giving t=x, and a URL with no '?' gives an empty string.
        ZString* body = mPage->GetDocument()->FormSubmission(GetForm(form), activator, url);
        mPage->GetDocument()->UnlockDocAndWindow();
        if (body) {
            std::string text = body->String();
            delete body;
            return text;
        }
        std::string whole = url.String();
        size_t mark = whole.find('?');
        return mark == std::string::npos ? "" : whole.substr(mark + 1);
    }

    // The form messages the window handled so far: their codes and "InputGlyph" pointers.
    struct Sent {
        uint32 what;
        void* glyph;
    };
    std::vector<Sent> SentMessages()
    {
        Idle();
        EXPECT_TRUE(Window()->Lock());
        // Copied under the lock since the filter adds to mSent while the window handles messages.
        // The list is not cleared, so counts grow through a test.
        std::vector<Sent> copy = mSent;
        Window()->Unlock();
        return copy;
    }

    static void SetClipboardText(const char* text)
    {
        ASSERT_TRUE(z_clipboard->Lock());
        z_clipboard->Clear();
        ZClipboard::SetText(z_clipboard->Data(), text, int32(strlen(text)));
        z_clipboard->Commit();
        z_clipboard->Unlock();
    }

    static std::string ClipboardText()
    {
        if (!z_clipboard->Lock())
            return "(locked)";
        std::string text = ZClipboard::TextOf(*z_clipboard->Data());
        z_clipboard->Unlock();
        return text;
    }

    std::unique_ptr<RenderedPage> mPage;

private:
    class RecordingFilter : public ZMessageFilter {
    public:
        explicit RecordingFilter(std::vector<Sent>* sent) : mSentTo(sent) {}
        filter_result Filter(ZMessage* message, ZHandler**) override
        {
            if (message->what >= uint32('form') && message->what < uint32('form') + 64) {
                void* glyph = nullptr;
                message->FindPointer("InputGlyph", &glyph);
                mSentTo->push_back({message->what, glyph});
            }
            // The message goes on in each case, so the page view handles it as it would without
            // the filter.
            return Z_DISPATCH_MESSAGE;
        }

    private:
        std::vector<Sent>* mSentTo;
    };

    ZMessageFilter* mFilter = nullptr;
    std::vector<Sent> mSent;
};
