/*
 * Two flags decide who owns the text. Edit notices reach Invoke, which sets mTyped unless
 * mSettingText says the change came from SetText in MessageReceived. A page address that arrives
 * while mTyped is set is dropped and the flag spent, so the next one gets through. Enter clears
 * the flag, turns the text into an address with TypedURL and posts it through the window.
 */
#include "app/URLTextControl.h"

#include "app/HTMLView.h"
#include "app/KVBaseView.h"
#include "app/TypedURL.h"
#include "zel/interface/TextView.h"
#include "zel/interface/Window.h"

namespace {

enum : uint32 {
    kURLEnteredMessage = 'uent',
    kURLEditedMessage = 'uedt',
};

}  // namespace

URLTextControl::URLTextControl(ZRect frame)
    : ZTextControl(frame, "url", "", "", new ZMessage(kURLEnteredMessage), Z_FOLLOW_LEFT_RIGHT | Z_FOLLOW_TOP,
          Z_WILL_DRAW | Z_NAVIGABLE)
{
    SetModificationMessage(new ZMessage(kURLEditedMessage));
    TextView()->SetMaxBytes(kMaxTypedURLBytes);
    TextView()->DisallowChar('\n');
    SetDivider(StringWidth("") + 5);
}

void URLTextControl::AttachedToWindow()
{
    ZTextControl::AttachedToWindow();
    SetViewColor(Z_TRANSPARENT_32_BIT);
    SetLowColor(210, 210, 210);
}

void URLTextControl::MessageReceived(ZMessage* message)
{
    if (message->what != kURLTextMessage) {
        ZTextControl::MessageReceived(message);
        return;
    }
    if (mTyped) {
        // What the user is typing wins over the page that finished meanwhile, once.
        mTyped = false;
        return;
    }
    const char* url = "";
    message->FindString("url", &url);
    bool select = false;
    message->FindBool("select", &select);
    // SetText may report a modification through Invoke while it runs; without the flag that would
    // count as typing and block the next page's address.
    mSettingText = true;
    SetText(url);
    mSettingText = false;
    if (select)
        TextView()->SelectAll();
}

status_t URLTextControl::Invoke(const ZMessage* message)
{
    if (message && message->what == kURLEditedMessage) {
        if (!mSettingText)
            mTyped = true;
        return Z_OK;
    }
    if (message && message != Message())
        return ZTextControl::Invoke(message);
    // Enter.
    TextView()->SelectAll();
    // Cleared even when the text gives no address, so the next page address replaces it.
    mTyped = false;
    ZString url = TypedURL(Text());
    ZWindow* window = Window();
    if (url.IsEmpty() || !window)
        return Z_OK;
    KVBaseView* content = KVBaseView::Enclosing(this);
    ZMessage open(kOpenURLMessage);
    open.AddString("url", url);
    // Without an enclosing content view the window itself is the handler.
    return window->PostMessage(&open, content ? static_cast<ZHandler*>(content) : window);
}

void URLTextControl::Draw(ZRect updateRect)
{
    SetHighColor(LowColor());
    FillRect(Bounds());
    ZTextControl::Draw(updateRect);
}
