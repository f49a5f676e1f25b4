/*
 * Keeps the control texts behind a lock and builds the on-screen glyph for an input type.
 * Installing stores the texts first and then points the document services at the maker, so a
 * control made through them finds the texts in place.
 */
#include "platform/ZelFormControls.h"

#include <mutex>

#include "document/Document.h"
#include "document/DocumentServices.h"
#include "html/HTMLTags.h"
#include "platform/ZelControl.h"
#include "platform/ZelInputImage.h"
#include "platform/ZelInputText.h"
#include "platform/ZelSelect.h"

namespace {

std::mutex sTextsLock;
FormControlTexts sTexts;

}  // namespace

void InstallFormControls(DocumentServices& services, const FormControlTexts& texts)
{
    {
        std::lock_guard<std::mutex> lock(sTextsLock);
        sTexts = texts;
    }
    services.newInputControl = NewZelInputControl;
}

FormControlTexts GetFormControlTexts()
{
    // The copy holds pointers, so the lock covers the pointers and not the characters behind them.
    std::lock_guard<std::mutex> lock(sTextsLock);
    return sTexts;
}

InputGlyph* NewZelInputControl(int16 type, bool forceCache, ConnectionManager* manager, ZMessenger* worker,
    Document* document)
{
    // The caller gets a newly allocated glyph to own, or null for a type with no control here.
    switch (type) {
    case kValueText:
    case kValuePassword: return new ZelInputText(document, document, document, type == kValuePassword);
    case kValueButton:
    case kValueReset:
    case kValueSubmit:
    case kValueCheckbox:
    case kValueRadio: return new ZelControl(document, document, document, type);
    case InputGlyph::kTypeSelect: return new ZelSelect(document, document, document);
    case kValueImage:
        return new ZelInputImage(manager, forceCache ? ImageCacheFlag::Force : ImageCacheFlag::Normal, worker,
            document, document, document);
    default: return nullptr;
    }
}
