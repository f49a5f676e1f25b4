/*
 * Keeps a SELECT's options and its native control in step. Layout builds the control once, the
 * first time it gets a port with a page view; until then the size is an estimate. The user's
 * choices come in through Choose or ListChanged and leave through ValueChanged, which can run the
 * page's change handler before the base class is told. Scripts, resets and restored values go the
 * other way: the options change first, then Refresh brings the control up to them.
 */
#include "platform/ZelSelect.h"

#include <cmath>

#include "draw/DrawPort.h"
#include "html/HTMLTags.h"
#include "layout/AnchorDocument.h"
#include "layout/Option.h"
#include "platform/PageView.h"
#include "platform/MenuView.h"
#include "platform/ListView.h"
#include "platform/ZelDrawPort.h"

ZelSelect::ZelSelect(LayoutDocument* document, AnchorDocument* scripts, const void* owner)
    : InputGlyph(document, scripts, InputKind::Shown), mScripts(scripts), mOwner(owner)
{
    SetType(kTypeSelect);
}

ZelSelect::~ZelSelect()
{
    if (mSelectView)
        FormControlView::Release(mSelectView);
}

ZView* ZelSelect::View() const
{
    return mSelectView ? mSelectView->ControlView() : nullptr;
}

void ZelSelect::ForgetView(SelectView* view)
{
    // A view that is not the current one is ignored. mCreated stays true, so Layout builds no
    // second control afterwards.
    if (view == mSelectView)
        mSelectView = nullptr;
}

int32 ZelSelect::GetNumOptions() const
{
    int32 count = 0;
    for (CLinkable* link = Options().First(); link; link = link->Next())
        count++;
    return count;
}

// A negative index leaves the loop at once with the first link in hand, so the return has to test
// for it. An index past the end runs out of links and gives null.
Option* ZelSelect::OptionAt(int32 index) const
{
    CLinkable* link = Options().First();
    for (int32 i = 0; link && i < index; i++)
        link = link->Next();
    return index >= 0 ? static_cast<Option*>(link) : nullptr;
}

int32 ZelSelect::GetSelectedIndex() const
{
    int32 index = 0;
    for (Option* option = OptionAt(0); option; option = option->NextOption(), index++) {
        if (option->IsSelected())
            return index;
    }
    return -1;
}

// Two passes are needed: the last selected option is known when the first ends, and the second
// clears the others. With A and C selected out of A, B and C, C alone stays. With none selected a
// list stays that way, while a pop-up takes its first option.
void ZelSelect::Settle()
{
    if (IsMultiple())
        return;
    bool seen = false;
    Option* last = nullptr;
    for (Option* option = OptionAt(0); option; option = option->NextOption()) {
        if (option->IsSelected())
            last = option;
    }
    // The page's last selected option wins, as it would in a list.
    for (Option* option = OptionAt(0); option; option = option->NextOption()) {
        option->SetSelected(option == last);
        seen = seen || option == last;
    }
    if (!seen && IsPopUp() && OptionAt(0))
        OptionAt(0)->SetSelected(true);
}

void ZelSelect::SetSelectedIndex(int32 index)
{
    int32 i = 0;
    for (Option* option = OptionAt(0); option; option = option->NextOption(), i++)
        option->SetSelected(i == index);
    Settle();
    if (mSelectView)
        mSelectView->Refresh();
}

void ZelSelect::Choose(int32 index)
{
    Option* chosen = OptionAt(index);
    if (!chosen)
        return;
    if (IsMultiple()) {
        chosen->SetSelected(!chosen->IsSelected());
    } else {
        if (chosen->IsSelected())
            return;
        for (Option* option = OptionAt(0); option; option = option->NextOption())
            option->SetSelected(option == chosen);
    }
    if (mSelectView)
        mSelectView->Refresh();
    Changed();
}

void ZelSelect::ListChanged(const bool* selected, int32 count)
{
    int32 i = 0;
    bool changed = false;
    // Options beyond count keep their state. The comparison has to come before SetSelected, which
    // would hide the difference.
    for (Option* option = OptionAt(0); option && i < count; option = option->NextOption(), i++) {
        changed = changed || option->IsSelected() != selected[i];
        option->SetSelected(selected[i]);
    }
    if (changed)
        Changed();
}

void ZelSelect::Changed()
{
    ValueChanged();
}

// A handler that changes the list itself does not run again for its own change.
void ZelSelect::ValueChanged()
{
    // The lock is tried last, so the block that unlocks is entered only with the lock held. A
    // nested call made while the handler runs skips the handler but still reaches the base class.
    if (!mInChange && !mOnChange.IsEmpty() && mScripts && mScripts->LockDocAndWindow()) {
        mInChange = true;
        mScripts->ExecuteHandler(mOnChange.String());
        mInChange = false;
        mScripts->UnlockDocAndWindow();
    }
    InputGlyph::ValueChanged();
}

void ZelSelect::MoveView()
{
    if (!mSelectView)
        return;
    // Margins inside the glyph: 4 on the left, 2 on top. Layout adds 8 to the control's width and
    // 6 to its height, which leaves 4 on the right and 4 below.
    mSelectView->SetDocumentLeft(GetLeft() + 4);
    mSelectView->SetDocumentTop(GetTop() + 2);
    mSelectView->Position();
}

void ZelSelect::SetTop(float top)
{
    InputGlyph::SetTop(top);
    MoveView();
}

void ZelSelect::SetLeft(float left)
{
    InputGlyph::SetLeft(left);
    MoveView();
}

void ZelSelect::OffsetBy(const ZPoint& delta)
{
    InputGlyph::OffsetBy(delta);
    MoveView();
}

float ZelSelect::GetMinUsedWidth(DrawPort* port)
{
    Layout(port);
    return GetWidth();
}

float ZelSelect::GetMaxUsedWidth(DrawPort* port)
{
    Layout(port);
    return GetWidth();
}

void ZelSelect::Layout(DrawPort* port)
{
    if (mCreated)
        return;
    auto* screen = dynamic_cast<ZelDrawPort*>(port);
    ZView* page = screen ? screen->GetView() : nullptr;
    if (!page) {
        // Without a page view there is nowhere to put a control, so mCreated stays false for a
        // later port. If ascent and descent add up to 14.2, a line is 15, and a list of SIZE 4 is
        // 15 x 4 + 6 = 66 high.
        float line = std::ceil(port->GetFontAscent() + port->GetFontDescent());
        SetWidth(200 + 8);
        SetHeight(line * float(IsPopUp() ? 1 : Size()) + 6);
        return;
    }
    mCreated = true;
    Settle();
    auto* pageView = dynamic_cast<PageView*>(page);
    if (IsPopUp())
        mSelectView = new MenuView(this, mOwner, pageView);
    else
        mSelectView = new ListView(this, mOwner, pageView);
    ZView* view = mSelectView->ControlView();
    view->MoveTo(FormControlView::kParkedLeft, 0);
    page->AddChild(view);
    mSelectView->SetOptions();
    float width = 0;
    float height = 0;
    mSelectView->GetOptimalSize(&width, &height);
    view->ResizeTo(width, height);
    SetWidth(width + 8);
    SetHeight(height + 6);
    MoveView();
}

void ZelSelect::SetAttributeStr(int32 code, const char* value)
{
    if (code == kAttrOnChange) {
        bool locked = mScripts && mScripts->LockDocAndWindow();
        if (mScripts)
            mScripts->InitJavaScript();
        mOnChange = value ? value : "";
        if (locked)
            mScripts->UnlockDocAndWindow();
        return;
    }
    InputGlyph::SetAttributeStr(code, value);
}

void ZelSelect::SetUserValues(const char* value, bool checked, const CLinkedList* options)
{
    InputGlyph::SetUserValues(value, checked, options);
    if (mSelectView)
        mSelectView->Refresh();
}

void ZelSelect::Init()
{
    InputGlyph::Init();
    // Before Layout has built the control this is left to Layout, which settles the options
    // itself.
    if (mCreated)
        Settle();
    if (mSelectView)
        mSelectView->Refresh();
}

void ZelSelect::Reset(DrawPort* port)
{
    InputGlyph::Reset(port);
    if (mCreated)
        Settle();
    if (mSelectView)
        mSelectView->Refresh();
}

void ZelSelect::Submit(uint32 encoding, ZString& out)
{
    out = "";
    ZString name;
    Encode(encoding, ZString(GetName()), name, true);
    if (name.IsEmpty())
        return;
    // Selected options add their pairs in list order, and one without a value sends its text. For
    // the name c, a selected value 1 and a selected option Red without a value give c=1&c=Red.
    for (Option* option = OptionAt(0); option; option = option->NextOption()) {
        if (!option->IsSelected())
            continue;
        ZString value;
        Encode(encoding, ZString(option->HasValue() ? option->Value() : option->Text()), value, true);
        if (!out.IsEmpty())
            out << "&";
        out << name << "=" << value;
    }
}

void ZelSelect::Blur()
{
    if (ZView* view = View(); view && view->Window())
        view->MakeFocus(false);
}

void ZelSelect::Focus()
{
    if (ZView* view = View(); view && view->Window())
        view->MakeFocus(true);
}
