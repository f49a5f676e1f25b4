// The document view's part in forms: presses of buttons, resets and submissions that the
// page's controls (and scripts) send, and the warning before a form's data leave unsecured.

#include <cstring>

#include "app/HTMLView.h"
#include "app/Preferences.h"
#include "app/Strings.h"
#include "document/Document.h"
#include "document/Form.h"
#include "html/HTMLTags.h"
#include "layout/InputGlyph.h"
#include "zel/app/ZInvoker.h"
#include "zel/interface/Alert.h"

namespace {

// The answer to the warning: the prepared 'htms' message and the form whose submit handler
// runs once the data are sent.
constexpr uint32 kFormWarningAnswer = 'fmWa';
constexpr int32 kContinueIndex = 1;

bool IsSecureAddress(const char* url)
{
    return strncasecmp(url, "https:", 6) == 0;
}

// Whether `form` is one of the document's forms now; a message can outlive its page.
bool HoldsForm(Document* document, Form* form)
{
    for (Form* known = document->GetNextForm(nullptr); known; known = document->GetNextForm(known)) {
        if (known == form)
            return true;
    }
    return false;
}

Form* FormHolding(Document* document, InputGlyph* input)
{
    for (Form* known = document->GetNextForm(nullptr); known; known = document->GetNextForm(known)) {
        if (known->GetInputIndex(input) >= 0)
            return known;
    }
    return nullptr;
}

}  // namespace

bool HTMLView::IsFormMessage(uint32 what)
{
    return what == FormMessageCode(kValueButton) || what == FormMessageCode(kValueReset) ||
           what == FormMessageCode(kValueSubmit) || what == kFormWarningAnswer;
}

uint32 HTMLView::FormMessageCode(int32 type)
{
    return uint32('form') + uint32(type);
}

void HTMLView::HandleFormMessage(ZMessage* message)
{
    if (!mDocument || !mDocument->LockDocAndWindow())
        return;
    void* pointer = nullptr;
    InputGlyph* input = nullptr;
    Form* form = nullptr;
    if (message->FindPointer("InputGlyph", &pointer) == Z_OK && pointer) {
        input = static_cast<InputGlyph*>(pointer);
        form = FormHolding(mDocument, input);
    } else if (message->FindPointer("Form", &pointer) == Z_OK && pointer && HoldsForm(mDocument, static_cast<Form*>(pointer))) {
        form = static_cast<Form*>(pointer);
    }
    mDocument->UnlockDocAndWindow();
    if (!form)
        return;
    if (message->what == kFormWarningAnswer) {
        int32 which = -1;
        ZMessage open;
        if (message->FindInt32("which", &which) == Z_OK && which == kContinueIndex &&
            message->FindMessage("open", &open) == Z_OK)
            SendForm(&open, form);
        return;
    }
    if (message->what == FormMessageCode(kValueButton)) {
        input->ExecuteOnClickScript();
    } else if (message->what == FormMessageCode(kValueReset)) {
        input->ExecuteOnClickScript();
        if (mDocument && mDocument->LockDocAndWindow()) {
            mDocument->FormReset(input);
            mDocument->UnlockDocAndWindow();
        }
    } else {
        if (input)
            input->ExecuteOnClickScript();
        SubmitForm(form, input);
    }
}

// The data go to the form's action: a GET's in its address, a POST's as the body. A page
// that is not secure warns as the preference says before its data leave unsecured; a secure
// page always warns before its data leave for an address that is not.
void HTMLView::SubmitForm(Form* form, InputGlyph* input)
{
    if (!mDocument || !mDocument->LockDocAndWindow())
        return;
    if (!HoldsForm(mDocument, form)) {
        mDocument->UnlockDocAndWindow();
        return;
    }
    ZString url;
    ZString* body = mDocument->FormSubmission(form, input, url);
    ZString target(input ? mDocument->FormTargetFrame(input) : "");
    mDocument->UnlockDocAndWindow();
    ZString post;
    if (body) {
        post = *body;
        delete body;
    }
    ZMessage open(kOpenURLMessage);
    open.AddString("url", url);
    open.AddBool("isForm", true);
    if (!post.IsEmpty())
        open.AddString("post", post);
    open.AddString("referrer", mDocumentURL);
    if (!target.IsEmpty())
        open.AddString("target", target);

    bool warn = false;
    if (!IsSecureAddress(url.String())) {
        int32 query = url.FindFirst('?');
        bool getData = query >= 0 && url.Length() > query + 1;
        if (mSecure) {
            warn = !post.IsEmpty() || getData;
        } else if (!post.IsEmpty()) {
            int32 option = gPreferences.GetInt32("FormSubmitOption", 2);
            warn = option == 2 || (option == 1 && post.FindFirst('&') >= 0);
        }
    }
    if (!warn) {
        SendForm(&open, form);
        return;
    }
    ZMessage answer(kFormWarningAnswer);
    answer.AddPointer("Form", form);
    answer.AddMessage("open", open);
    auto* alert = new ZAlert("", kWarningInsecureForm, kCancelButtonTitle, kContinueButtonTitle);
    alert->Go(new ZInvoker(new ZMessage(answer), this));
}

void HTMLView::SendForm(ZMessage* open, Form* form)
{
    if (Window())
        Window()->PostMessage(open, this);
    if (!mDocument || !mDocument->Lock())
        return;
    bool held = HoldsForm(mDocument, form);
    mDocument->Unlock();
    if (held)
        form->ExecuteSubmitScript();
}
