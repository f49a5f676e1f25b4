#pragma once
// INPUT TYPE=TEXT, INPUT TYPE=PASSWORD and TEXTAREA on the screen: the glyph measures a
// text view (MonoText) at its first layout, adds it to the page view and keeps it where
// layout places the glyph. A text area (ROWS over 1) gets scroll bars round its view. The
// glyph keeps its whole state when it has no view (before layout, or once the view has
// gone), so it still submits, resets and answers scripts.

#include <string>

#include "layout/InputGlyph.h"

class AnchorDocument;
class FormControlView;
class MonoText;
class ZView;

class ZelInputText : public InputGlyph {
public:
    // The text view's place round the glyph's top-left.
    static constexpr float kViewLeft = 5;
    static constexpr float kViewTop = 3;

    // `owner` names the document whose page view holds the view.
    ZelInputText(LayoutDocument* document, AnchorDocument* scripts, const void* owner, bool password);
    ~ZelInputText() override;

    void SetTop(float top) override;
    void SetLeft(float left) override;
    void OffsetBy(const ZPoint& delta) override;
    float GetMinUsedWidth(DrawPort* port) override;
    float GetMaxUsedWidth(DrawPort* port) override;
    void Draw(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    void SetAttributeStr(int32 code, const char* value) override;

    void SetUserValues(const char* value, bool checked, const CLinkedList* options) override;
    InputValueItem* UserValues() override;
    void Init() override;
    void Reset(DrawPort* port) override;
    void Submit(uint32 encoding, ZString& out) override;
    void SetTarget(DrawPort* port, bool target) override;
    void SelectAll(DrawPort* port) override;
    const char* GetValue() const override;
    void SetValue(const char* value, bool force) override;
    void Blur() override;
    void Focus() override;
    void Select() override;
    void Click() override;
    void ValueChanged() override;

    bool IsTextArea() const { return Rows() > 1; }
    bool IsTarget() const;
    // Enter in a single-line field submits when the form says what with; false keeps the
    // key out of the text.
    bool SpecialKey(uint32 key);
    // The view is going; what it holds becomes the glyph's value.
    void ForgetTextView(MonoText* view);
    MonoText* TextView() const { return mText; }
    // What was typed (the real text of a password).
    std::string CurrentText() const;

private:
    void MoveView();
    void ShowValue();

    AnchorDocument* mScripts;
    MonoText* mText;
    FormControlView* mPlaced;
    ZString mOnChange;
    mutable ZString mMasks;
    bool mLaidOut = false;
    bool mInChange = false;
};
