#pragma once
// The page's prompt: an alert titled "JavaScript" with the message, a text field holding the
// initial answer (focused, all selected) and the buttons "Cancel" and "OK" (the default). Go
// answers the button as ZAlert's does; whatever closes the alert, the field's text is in the
// result string before Go returns. Scripted answers of the offscreen display leave the
// field's initial text.

#include "zel/interface/Alert.h"

class ZString;
class ZTextControl;

class PromptAlert : public ZAlert {
public:
    static constexpr int32 kCancelIndex = 0;
    static constexpr int32 kOKIndex = 1;

    // `result` holds the initial text and must outlive Go.
    PromptAlert(const char* message, ZString* result);

    ZTextControl* TextField() const { return mField; }

    void Quit() override;

private:
    ZTextControl* mField;
    ZString* mResult;
};
