#include "platform/ZelFormControls.h"

#include <mutex>

#include "document/Document.h"
#include "document/DocumentServices.h"
#include "html/HTMLTags.h"
#include "platform/ZelInputText.h"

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
    std::lock_guard<std::mutex> lock(sTextsLock);
    return sTexts;
}

InputGlyph* NewZelInputControl(int16 type, bool, ConnectionManager*, ZMessenger*, Document* document)
{
    switch (type) {
    case kValueText:
    case kValuePassword: return new ZelInputText(document, document, document, type == kValuePassword);
    default: return nullptr;
    }
}
