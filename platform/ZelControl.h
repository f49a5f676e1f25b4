#pragma once
// INPUT TYPE=BUTTON, RESET, SUBMIT, CHECKBOX and RADIO on the screen. The glyph keeps the
// check state and the radio group (other radio buttons of its form with its NAME), with or
// without its view, so a form whose controls were never laid out still submits and resets,
// and a script may press a control whose view is gone. Presses of buttons go to the page
// view as form messages; the page view submits, resets or runs the button's script.

#include "layout/InputGlyph.h"

class AnchorDocument;
class ZControl;
class ZView;

class ZelControl : public InputGlyph {
public:
    static constexpr float kViewInset = 4;

    ZelControl(LayoutDocument* document, AnchorDocument* scripts, const void* owner, int16 type);
    ~ZelControl() override;

    void SetTop(float top) override;
    void SetLeft(float left) override;
    void OffsetBy(const ZPoint& delta) override;
    float GetMinUsedWidth(DrawPort* port) override;
    float GetMaxUsedWidth(DrawPort* port) override;
    void Layout(DrawPort* port) override;

    void SetUserValues(const char* value, bool checked, const CLinkedList* options) override;
    void SetCheck(bool checked, DrawPort* port) override;
    bool GetCheck() const override;
    void Reset(DrawPort* port) override;
    void Submit(uint32 encoding, ZString& out) override;
    void SetValue(const char* value, bool force) override;
    void Blur() override;
    void Focus() override;
    void Click() override;

    bool IsButton() const;
    // A press by the user or a script: a check box turns over, a radio button is checked,
    // a button tells the page view.
    void Pressed();
    void ForgetView(ZControl* view);
    ZControl* View() const { return mView; }

private:
    void Create(ZView* page);
    void MoveView();
    // Unchecks the other radio buttons of the group.
    void CheckRadio();
    void ShowCheck();

    const void* mOwner;
    ZControl* mView = nullptr;
    bool mCreated = false;
};
