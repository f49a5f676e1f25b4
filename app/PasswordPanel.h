#pragma once
// What the password dialog shows: the prompt with the realm, the site and whether the
// connection to it is secure, the user-name and (masked) password fields, the "Remember
// password" box, and OK (the default button) and Cancel. OK fills the window's answer and
// closes the window; Cancel closes it with nothing answered.

#include "net/PasswordDialog.h"
#include "zel/interface/View.h"

class TabTextView;
class ZButton;
class ZCheckBox;
class ZTextView;

class PasswordPanel : public ZView {
public:
    enum : uint32 {
        kSwitchField = 9,  // moves the focus between the two fields
        kOK = 'okbu',
        kCancel = 'cabu',
    };

    // Lays itself out in the width and takes the height it needs. `answer` belongs to the
    // window and outlives the panel.
    PasswordPanel(float width, const PasswordPrompt& prompt, PasswordAnswer* answer);

    // The longest part of the server's realm text shown; the rest is left out.
    static constexpr size_t kMaxShownRealm = 120;
    // The realm as the prompt shows it: without control characters and cut to length at a
    // character boundary, so that no server text can push the site line out of shape.
    static ZString ShownRealm(const ZString& realm);

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void MessageReceived(ZMessage* message) override;

private:
    float AddText(const char* text, float top);
    float AddFields(float top);
    float AddControls(float top);
    void DrawField(TabTextView* field, const char* label);
    void Close();

    PasswordAnswer* mAnswer;
    TabTextView* mUser = nullptr;
    TabTextView* mPassword = nullptr;
    ZCheckBox* mRemember = nullptr;
    ZButton* mOK = nullptr;
    ZButton* mCancel = nullptr;
};
