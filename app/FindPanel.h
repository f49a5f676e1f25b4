#pragma once
// What the find window shows: one text field and the Find button, which is the window's
// default button and is enabled only while the field holds text. Find hands the field's
// text to the front browser window's document view.

#include "zel/interface/View.h"

class DialogTextView;
class ZButton;

class FindPanel : public ZView {
public:
    enum : uint32 { kFindMessage = 'find' };

    // The field shows `text` (the last text searched for).
    FindPanel(ZRect frame, const char* text);
    ~FindPanel() override;

    void MessageReceived(ZMessage* message) override;
    void AttachedToWindow() override;
    void Draw(ZRect update) override;
    void MouseDown(ZPoint where) override;
    // Any change of the field's text: the button follows it.
    void KeyDown(const char* bytes, int32 numBytes) override;

    // Selects the field's text and, when there is some, searches the front browser window.
    void Find();

    DialogTextView* TextField() const { return mTextView; }
    ZButton* FindButton() const { return mFindButton; }

private:
    ZButton* mFindButton = nullptr;
    DialogTextView* mTextView = nullptr;
};
