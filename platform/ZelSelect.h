#pragma once
// SELECT on the screen: a pop-up menu (SIZE 1; OPTGROUPs as submenus) or a scrolling list.
// The glyph's options hold the selection, with or without a view, so a list never laid out
// still submits and resets. Option i is always the view's item i, whatever the groups.

#include "layout/InputGlyph.h"

class AnchorDocument;
class Option;
class SelectView;
class ZView;

class ZelSelect : public InputGlyph {
public:
    ZelSelect(LayoutDocument* document, AnchorDocument* scripts, const void* owner);
    ~ZelSelect() override;

    void SetTop(float top) override;
    void SetLeft(float left) override;
    void OffsetBy(const ZPoint& delta) override;
    float GetMinUsedWidth(DrawPort* port) override;
    float GetMaxUsedWidth(DrawPort* port) override;
    void Layout(DrawPort* port) override;
    void SetAttributeStr(int32 code, const char* value) override;
    void SetUserValues(const char* value, bool checked, const CLinkedList* options) override;
    void Init() override;
    void Reset(DrawPort* port) override;
    void Submit(uint32 encoding, ZString& out) override;
    void Blur() override;
    void Focus() override;
    void ValueChanged() override;

    bool IsPopUp() const { return Size() <= 1; }
    int32 GetNumOptions() const;
    Option* OptionAt(int32 index) const;
    // The first selected option, -1 when none.
    int32 GetSelectedIndex() const;
    // Selects the option alone (a script's choice: no handler runs).
    void SetSelectedIndex(int32 index);
    // The user chose the option in the pop-up: a single choice replaces the selection
    // (choosing the chosen one changes nothing), a multiple one turns it over.
    void Choose(int32 index);
    // The list's selection became this, by the user.
    void ListChanged(const bool* selected, int32 count);

    SelectView* GetSelectView() const { return mSelectView; }
    ZView* View() const;
    void ForgetView(SelectView* view);

private:
    void MoveView();
    // A single choice keeps one selected option at most, and a pop-up one at least.
    void Settle();
    void Changed();

    AnchorDocument* mScripts;
    const void* mOwner;
    SelectView* mSelectView = nullptr;
    ZString mOnChange;
    bool mCreated = false;
    bool mInChange = false;
};
