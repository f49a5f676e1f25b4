#pragma once
// A view of editable text: UTF-8 in one font, laid out in the text rectangle, wrapped at
// word boundaries when word wrap is on, otherwise broken only at newlines. Offsets are byte
// offsets and always fall on character boundaries.
//
// Every change of the text, typed, pasted, dropped or made through SetText, Insert or Delete,
// goes through the overridable InsertText and DeleteText, so a subclass sees (and may alter)
// each one. What the user types or pastes is also checked against the disallowed characters
// (refused) and the byte limit (cut at a character boundary); calls from the program are not.
//
// Keys: characters insert over the selection; Backspace and Delete remove the selection or
// the character before or after the caret; the arrows, Home and End move the caret (Shift
// extends the selection); Tab inserts a tab; the command key with A, C, X or V selects all,
// copies, cuts or pastes through the system clipboard, as do the messages Z_SELECT_ALL,
// Z_COPY, Z_CUT and Z_PASTE.

#include <string>
#include <vector>

#include "zel/interface/View.h"

class ZClipboard;
struct text_run_array;

enum : uint32 {
    Z_CUT = 'CCUT',
    Z_COPY = 'COPY',
    Z_PASTE = 'PSTE',
    Z_SELECT_ALL = 'SALL',
};

class ZTextView : public ZView {
public:
    // `textRect` is in view coordinates; its width is where lines wrap.
    ZTextView(ZRect frame, const char* name, ZRect textRect, uint32 resizingMode, uint32 flags);
    // From an archive: the view, the text, the text rectangle, word wrap, the limits and
    // whether it is editable and selectable.
    explicit ZTextView(ZMessage* archive);
    ~ZTextView() override;
    static ZArchivable* Instantiate(ZMessage* archive);
    status_t Archive(ZMessage* archive, bool deep = true) const override;

    // The text.
    void SetText(const char* text);
    void SetText(const char* text, int32 length);
    const char* Text() const { return mText.c_str(); }
    int32 TextLength() const { return int32(mText.size()); }
    // Copies up to `length` bytes from `offset` and a NUL into `buffer` (length + 1 bytes).
    void GetText(int32 offset, int32 length, char* buffer) const;
    uint8 ByteAt(int32 offset) const;
    // Inserts at the start of the selection and places the caret after the insertion.
    void Insert(const char* text);
    void Insert(const char* text, int32 length);
    void Insert(int32 offset, const char* text, int32 length);
    // Deletes the selection, or the range.
    void Delete();
    void Delete(int32 start, int32 end);

    // Selection. Start and end are clamped to the text and moved to character boundaries.
    void Select(int32 start, int32 end);
    void SelectAll();
    void GetSelection(int32* start, int32* end) const;

    // Lines: the first line is 0; a text ending in a newline has an empty last line.
    int32 CountLines() const { return int32(mLines.size()); }
    int32 CurrentLine() const { return LineAt(mSelStart); }
    void GoToLine(int32 line);
    int32 LineAt(int32 offset) const;
    int32 LineAt(ZPoint point) const;
    // The offset where the line starts (the text's length past the last line).
    int32 OffsetAt(int32 line) const;
    // The offset nearest to the point (view coordinates).
    int32 OffsetAt(ZPoint point) const;
    // The top-left of the character at the offset, and the line's height.
    ZPoint PointAt(int32 offset, float* height = nullptr) const;
    float LineHeight(int32 line = 0) const;
    float TextHeight(int32 startLine, int32 endLine) const;
    // The width of the widest line.
    float LineWidth(int32 line = 0) const;

    // Layout and behaviour.
    void SetTextRect(ZRect rect);
    ZRect TextRect() const { return mTextRect; }
    void SetWordWrap(bool wrap);
    bool DoesWordWrap() const { return mWordWrap; }
    // Limits what the user can make the text to `max` bytes (INT32_MAX: no limit).
    void SetMaxBytes(int32 max);
    int32 MaxBytes() const { return mMaxBytes; }
    void DisallowChar(uint32 character);
    void AllowChar(uint32 character);
    void MakeEditable(bool editable = true);
    bool IsEditable() const { return mEditable; }
    void MakeSelectable(bool selectable = true);
    bool IsSelectable() const { return mSelectable; }
    // A resizable view grows and shrinks with its text's width (not below its width when
    // made resizable), as single-line fields do.
    void MakeResizable(bool resizable);
    bool IsResizable() const { return mResizable; }
    void SetFontAndColor(const ZFont* font, uint32 mode = Z_FONT_ALL, const rgb_color* color = nullptr);

    // The clipboard.
    virtual void Cut(ZClipboard* clipboard);
    virtual void Copy(ZClipboard* clipboard);
    virtual void Paste(ZClipboard* clipboard);
    bool AcceptsPaste(ZClipboard* clipboard);

    // Scrolls so that the offset (the caret) is visible.
    void ScrollToOffset(int32 offset);
    void ScrollToSelection() { ScrollToOffset(mSelEnd); }

    void AttachedToWindow() override;
    void Draw(ZRect updateRect) override;
    void MouseDown(ZPoint where) override;
    void MouseMoved(ZPoint where, uint32 transit, const ZMessage* dragMessage) override;
    void MouseUp(ZPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void FrameResized(float newWidth, float newHeight) override;
    void MessageReceived(ZMessage* message) override;

protected:
    // The two places the text changes. The defaults change it, lay it out again and redraw;
    // overrides call them to do so. `runs` (style runs) is always null here.
    virtual void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs);
    virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
    int32 Clamp(int32 offset) const;
    int32 NextChar(int32 offset) const;
    int32 PreviousChar(int32 offset) const;
    // Replaces the selection with the text, filtered and limited as the user's input is.
    void ReplaceSelectionByUser(std::string text);
    std::string Filtered(std::string text) const;
    void MoveCaret(int32 offset, bool extend);
    void HandleArrow(char key, bool extend);
    bool HandleCommandKey(char key);
    void SelectWordAt(int32 offset);
    float XOf(int32 offset) const;
    int32 OffsetInLine(int32 line, float x) const;
    int32 LineEnd(int32 line) const;  // before a newline that ends it
    void Relayout();
    void GrowWithText();
    void InvalidateSelection();

    std::string mText;
    std::vector<int32> mLines{0};
    ZRect mTextRect;
    float mLineHeight = 0;
    float mAscent = 0;
    int32 mSelStart = 0;
    int32 mSelEnd = 0;
    int32 mAnchor = 0;
    float mGoalX = -1;  // where up and down arrows aim, -1: the caret's own x
    bool mWordWrap = true;
    int32 mMaxBytes = INT32_MAX;
    std::vector<uint32> mDisallowed;
    bool mEditable = true;
    bool mSelectable = true;
    bool mResizable = false;
    float mMinWidth = 0;
    bool mTracking = false;
    rgb_color mTextColor = {0, 0, 0, 255};
    ZFont mTextFont;  // the view's font as the layout last read it
};
