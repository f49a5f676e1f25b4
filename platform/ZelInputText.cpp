/*
 * Runs a text or password field or a text area as a glyph paired with a MonoText view. The view
 * exists from construction but joins the page at the first layout on a screen port, wrapped in a
 * scroller for a text area. While it lives it holds the current text, and the glyph's stored value
 * is pushed into it by ShowValue. When the view goes, its text is copied back, so reading,
 * submitting and resetting carry on from the stored value.
 */
#include "platform/ZelInputText.h"

#include <cmath>

#include "draw/DrawPort.h"
#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "layout/InputForm.h"
#include "layout/InputValueItem.h"
#include "platform/MonoText.h"
#include "platform/PageView.h"
#include "platform/ZelDrawPort.h"
#include "zel/interface/InterfaceDefs.h"
#include "zel/interface/ScrollView.h"
#include "zel/interface/Window.h"

namespace {

constexpr float kBarThickness = 14;

// A text area's view with its two scroll bars, placed in the page as one.
class TextAreaScroller : public ZScrollView, public FormControlView {
public:
    // The text view learns that the scroller now stands for it in the page, so placement moves
    // both together.
    TextAreaScroller(MonoText* text, const void* owner)
        : ZScrollView("ZelTextArea", text, 0x1212, 0, true, true, Z_NO_BORDER), FormControlView(owner), mText(text)
    {
        text->SetPlaced(this);
    }
    // The link to the glyph is held by the text view, so the call is passed on to it.
    void ForgetGlyph() override { mText->ForgetGlyph(); }
    ZView* ControlView() override { return this; }

private:
    MonoText* mText;
};

bool IsContinuationByte(char c)
{
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx. Skipping them gives one
    // mask per character: C3 A9 counts once.
    return (uint8(c) & 0xC0) == 0x80;
}

std::string Masks(const char* text)
{
    std::string masks;
    for (const char* c = text; *c; c++) {
        if (!IsContinuationByte(*c))
            masks += MonoText::kMask;
    }
    return masks;
}

}  // namespace

ZelInputText::ZelInputText(LayoutDocument* document, AnchorDocument* scripts, const void* owner, bool password)
    : InputGlyph(document, scripts, InputKind::Shown), mScripts(scripts)
{
    SetType(int16(password ? kValuePassword : kValueText));
    ZRect frame(0, 0, 100, 20);
    // The view waits at the parked position until layout gives it a place.
    frame.OffsetBy(FormControlView::kParkedLeft, 0);
    mText = new MonoText(frame, "ZelInputText", ZRect(0, 0, 100, 20), this, password, owner);
    mPlaced = mText;
}

ZelInputText::~ZelInputText()
{
    // ForgetTextView clears both pointers together, so a live mText means mPlaced is valid too.
    if (mText)
        FormControlView::Release(mPlaced);
}

void ZelInputText::MoveView()
{
    if (!mPlaced)
        return;
    mPlaced->SetDocumentLeft(GetLeft() + kViewLeft);
    mPlaced->SetDocumentTop(GetTop() + kViewTop);
    // Before layout the view is not in the page, so the place is just recorded; Layout calls here
    // again once the view is added.
    if (mLaidOut)
        mPlaced->Position();
}

void ZelInputText::SetTop(float top)
{
    InputGlyph::SetTop(top);
    MoveView();
}

void ZelInputText::SetLeft(float left)
{
    InputGlyph::SetLeft(left);
    MoveView();
}

void ZelInputText::OffsetBy(const ZPoint& delta)
{
    InputGlyph::OffsetBy(delta);
    MoveView();
}

float ZelInputText::GetMinUsedWidth(DrawPort* port)
{
    Layout(port);
    return GetWidth();
}

float ZelInputText::GetMaxUsedWidth(DrawPort* port)
{
    Layout(port);
    return GetWidth();
}

// The view is measured in the page's fixed font; a port with no view (a text rendering, a
// printed page) gets the same room from its own fonts and no view.
void ZelInputText::Layout(DrawPort* port)
{
    // The view is added to the page and wrapped once. The branch without a view leaves the flag
    // unset, so a later layout on a screen port can still do this.
    if (mLaidOut)
        return;
    auto* screen = dynamic_cast<ZelDrawPort*>(port);
    ZView* page = screen ? screen->GetView() : nullptr;
    bool area = IsTextArea();
    if (!page || !mText) {
        float w = std::ceil(port->TextWidth("m", 1)) * float(Cols()) + 2;
        float h = std::ceil(port->GetFontAscent() + port->GetFontDescent()) * float(Rows()) + 4;
        SetWidth(w + 10 + (area ? kBarThickness : 0));
        SetHeight(h + 8 + (area ? kBarThickness : 0));
        return;
    }
    ZFont font;
    mText->GetFont(&font);
    FormControlView::PageFont(dynamic_cast<PageView*>(page), true, 3, &font);
    mText->SetFontAndColor(&font, Z_FONT_ALL);
    font_height metrics;
    font.GetHeight(&metrics);
    float lineHeight = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
    // With an "m" 7 wide, a 15-pixel line, 20 columns and one row, w is 142 and h is 19; the glyph
    // then takes 152 by 27.
    float w = std::ceil(font.StringWidth("m")) * float(Cols()) + 2;
    float h = lineHeight * float(Rows()) + 4;
    mText->MoveTo(0, 0);
    // A view's size is one less than its pixel count, as its right and bottom edges are included.
    mText->ResizeTo(w - 1, h - 1);
    mText->SetTextRect(ZRect(1, 1, w - 2, h - 2));
    mText->SetSingleLine(!area);
    mText->SetWordWrap(area);
    if (MaxLength() > 0)
        mText->SetMaxBytes(MaxLength());
    // The scroller replaces the text view as the placed one, and the bars add their thickness
    // outside the text's room.
    if (area) {
        auto* scroller = new TextAreaScroller(mText, mText->Owner());
        mPlaced = scroller;
        w += kBarThickness;
        h += kBarThickness;
    }
    ZView* placed = mPlaced->ControlView();
    placed->MoveTo(FormControlView::kParkedLeft, 0);
    page->AddChild(placed);
    SetWidth(w + 10);
    SetHeight(h + 8);
    mLaidOut = true;
    // Needs mLaidOut set, or the view would stay parked.
    MoveView();
}

void ZelInputText::Draw(DrawPort* port)
{
    ZRect bounds;
    GetBounds(&bounds);
    // The bevel lies one pixel outside the view on each side: for a glyph w + 10 wide it runs from
    // 4 to w + 6, while the view runs from 5 to w + 5.
    ZRect frame(bounds.left + 4, bounds.top + 2, bounds.right - 4, bounds.bottom - 4);
    port->DrawBevel(frame);
}

void ZelInputText::SetAttributeStr(int32 code, const char* value)
{
    if (code == kAttrOnChange) {
        // The handler text is replaced under the document and window lock when that can be had,
        // and the lock is given back only if it was taken.
        bool locked = mScripts && mScripts->LockDocAndWindow();
        if (mScripts)
            mScripts->InitJavaScript();
        mOnChange = value ? value : "";
        if (locked)
            mScripts->UnlockDocAndWindow();
        return;
    }
    InputGlyph::SetAttributeStr(code, value);
    if (code == kAttrValue) {
        if (IsTextArea()) {
            // A text area's lines end in LF alone.
            ZString text(InputGlyph::GetValue());
            ZString lines;
            for (int32 i = 0; i < text.Length(); i++) {
                // A CR before an LF is dropped and a lone CR becomes LF, so "a\r\nb\rc" ends as
                // "a\nb\nc". The row count must be known by now, since it decides whether this is
                // a text area.
                if (text[i] == '\r') {
                    if (i + 1 < text.Length() && text[i + 1] == '\n')
                        continue;
                    lines += '\n';
                } else {
                    lines += text[i];
                }
            }
            InputGlyph::SetValue(lines.String(), true);
        }
        ShowValue();
    }
}

void ZelInputText::ShowValue()
{
    // The base class's value is used because this class's GetValue reads from the view itself and
    // would give masks for a password.
    if (mText)
        mText->SetText(InputGlyph::GetValue());
}

void ZelInputText::SetUserValues(const char* value, bool checked, const CLinkedList* options)
{
    InputGlyph::SetUserValues(value, checked, options);
    ShowValue();
}

std::string ZelInputText::CurrentText() const
{
    return mText ? mText->ActualText() : std::string(InputGlyph::GetValue());
}

// What is saved for the page's return is what was typed, a password's real text included.
InputValueItem* ZelInputText::UserValues()
{
    return new InputValueItem(CurrentText().c_str(), GetCheck(), nullptr);
}

void ZelInputText::Init()
{
    InputGlyph::Init();
    ZWindow* window = mText ? mText->Window() : nullptr;
    // A view already in a window may be changed only under that window's lock. If the lock fails
    // the window is going, and the text is left alone.
    if (window && !window->Lock())
        return;
    ShowValue();
    if (window)
        window->Unlock();
}

void ZelInputText::Reset(DrawPort* port)
{
    InputGlyph::Reset(port);
    ShowValue();
}

// With WRAP=HARD or PHYSICAL the lines go as the view shows them.
void ZelInputText::Submit(uint32 encoding, ZString& out)
{
    out = "";
    std::string text = CurrentText();
    // Each shown line but the last gets an LF unless it already ends in one. "hello world" wrapped
    // after the space is sent as "hello \nworld", while a typed line break is not doubled.
    if (mText && IsTextArea() && (Wrap() == kValueHard || Wrap() == kValuePhysical)) {
        std::string lines;
        int32 count = mText->CountLines();
        for (int32 line = 0; line < count; line++) {
            int32 from = mText->OffsetAt(line);
            int32 to = line + 1 < count ? mText->OffsetAt(line + 1) : mText->TextLength();
            std::string piece(mText->Text() + from, size_t(to - from));
            lines += piece;
            if (line + 1 < count && (piece.empty() || piece.back() != '\n'))
                lines += '\n';
        }
        text = lines;
    }
    ZString encoded;
    Encode(encoding, ZString(text.c_str()), encoded, true);
    ZString name(GetName());
    // A control without a name sends its bare value, with no equals sign.
    if (name.IsEmpty()) {
        out = encoded;
        return;
    }
    ZString encodedName;
    Encode(encoding, name, encodedName, true);
    out << encodedName << "=" << encoded;
}

bool ZelInputText::IsTarget() const
{
    return mText && mText->IsFocus();
}

void ZelInputText::SetTarget(DrawPort*, bool target)
{
    // Focus has a meaning only once the view is attached to a window.
    if (mText && mText->Window())
        mText->MakeFocus(target);
}

void ZelInputText::SelectAll(DrawPort*)
{
    Select();
}

// A password answers masks, one per character.
const char* ZelInputText::GetValue() const
{
    if (mText)
        return mText->Text();
    if (!IsPassword())
        return InputGlyph::GetValue();
    // The masks are kept in a member so that the returned pointer outlives this call; the next
    // call without a view replaces them.
    mMasks = Masks(InputGlyph::GetValue()).c_str();
    return mMasks.String();
}

// A script's value replaces what is shown; the page's own value stays what a reset brings
// back.
void ZelInputText::SetValue(const char* value, bool force)
{
    // Text restored from the user's earlier visit wins over an unforced change. The base is then
    // called with force, as the question has been settled here.
    if (UserValuesRestored() && !force)
        return;
    InputGlyph::SetValue(value, true);
    ShowValue();
}

void ZelInputText::Blur()
{
    SetTarget(nullptr, false);
}

void ZelInputText::Focus()
{
    SetTarget(nullptr, true);
}

void ZelInputText::Select()
{
    if (mText)
        mText->SelectAll();
}

void ZelInputText::Click()
{
    Focus();
}

// A handler that changes the value itself does not run again for its own change.
void ZelInputText::ValueChanged()
{
    // The lock is tried last, so it is taken only when the handler will run and each success meets
    // its unlock. The base class is told of the change in either case.
    if (!mInChange && mLaidOut && !mOnChange.IsEmpty() && mScripts && mScripts->LockDocAndWindow()) {
        mInChange = true;
        mScripts->ExecuteHandler(mOnChange.String());
        mInChange = false;
        mScripts->UnlockDocAndWindow();
    }
    InputGlyph::ValueChanged();
}

bool ZelInputText::SpecialKey(uint32 key)
{
    // True lets the view handle the key. Enter in a single-line field gives false even when the
    // form names nothing to submit with.
    if (IsTextArea() || key != Z_ENTER)
        return true;
    InputForm* form = GetForm();
    InputGlyph* submit = form ? form->SubmitTextField(this) : nullptr;
    if (submit && mText) {
        mText->SelectAll();
        // The submission is posted to the page instead of being run inside the view's key
        // handling.
        FormControlView::PostToPage(mPlaced->ControlView(), FormControlCode(kValueSubmit), submit);
    }
    return false;
}

void ZelInputText::ForgetTextView(MonoText* view)
{
    if (view != mText)
        return;
    // The text must be copied before the pointers are cleared. For a password this is the real
    // text, from which GetValue then builds the masks.
    InputGlyph::SetValue(view->ActualText().c_str(), true);
    mText = nullptr;
    mPlaced = nullptr;
}
