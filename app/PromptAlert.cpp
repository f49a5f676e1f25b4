#include "app/PromptAlert.h"

#include <algorithm>
#include <cmath>

#include "app/Strings.h"
#include "zel/interface/Button.h"
#include "zel/interface/TextControl.h"
#include "zel/interface/TextView.h"
#include "zel/support/ZString.h"

namespace {

constexpr float kInset = 10;
constexpr float kAddedHeight = 20;
constexpr rgb_color kFieldBackground = make_color(192, 192, 192);

}  // namespace

PromptAlert::PromptAlert(const char* message, ZString* result)
    : ZAlert(kJavaScriptDialogTitle, message, kCancelButtonTitle, kOKButtonTitle), mResult(result)
{
    // The field goes between the message and the buttons: the buttons move down by the
    // space it takes, and the alert grows by as much.
    ZTextView* text = TextView();
    float top = text->Frame().bottom + kInset;
    mField = new ZTextControl(ZRect(text->Frame().left, top, Bounds().right - kInset, top + kAddedHeight - 1),
                              "_prompt_", nullptr, result->String(), nullptr, Z_FOLLOW_LEFT_RIGHT);
    float height;
    mField->GetPreferredSize(nullptr, &height);
    height = std::max(height, kAddedHeight);
    mField->ResizeTo(mField->Frame().Width(), height - 1);
    float added = height + kInset;
    for (int32 i = 0; i < CountButtons(); i++)
        ButtonAt(i)->MoveBy(0, added);
    ResizeBy(0, added);
    MoveBy(0, -std::floor(added / 3));  // still a third of the way down the screen
    text->Parent()->AddChild(mField);
    mField->SetViewColor(kFieldBackground);  // after attaching, which takes the parent's
    mField->MakeFocus(true);
}

void PromptAlert::Quit()
{
    // ZAlert releases the caller only after this, so the copy is taken before Go returns.
    if (mResult != nullptr)
        mResult->SetTo(mField->Text());
    mResult = nullptr;
    ZAlert::Quit();
}
