/*
 * Measures list items in the list's font and paints a text item at offsets from those
 * measurements. Update has to run before DrawItem, because the baseline stays 0 until then.
 */
#include "zel/interface/ListItem.h"

#include <cmath>

#include "zel/interface/View.h"

namespace {

constexpr float kTextInset = 4;  // left of the text, and per outline level

}  // namespace

ZListItem::ZListItem(uint32 outlineLevel, bool expanded) : mOutlineLevel(outlineLevel), mExpanded(expanded)
{
}

ZListItem::~ZListItem() = default;

void ZListItem::Update(ZView*, const ZFont* font)
{
    font_height height;
    font->GetHeight(&height);
    // Rounded up to whole units: ascent 9.3, descent 2.5 and leading 0.4 give 13 + 1 = 14.
    mHeight = std::ceil(height.ascent + height.descent + height.leading) + 1;
}

ZStringItem::ZStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : ZListItem(outlineLevel, expanded), mText(text != nullptr ? text : "")
{
}

void ZStringItem::Update(ZView* owner, const ZFont* font)
{
    ZListItem::Update(owner, font);
    font_height height;
    font->GetHeight(&height);
    mBaseline = std::ceil(height.ascent);
    // At level 1 the insets total 12: 8 left of the text, as in DrawItem, and 4 right of it.
    SetWidth(std::ceil(font->StringWidth(mText.c_str())) + kTextInset * float(OutlineLevel() + 2));
}

void ZStringItem::DrawItem(ZView* owner, ZRect frame, bool complete)
{
    if (IsSelected() || complete) {
        owner->SetHighColor(IsSelected() ? ui_color(Z_CONTROL_HIGHLIGHT_COLOR) : owner->ViewColor());
        owner->FillRect(frame);
    }
    owner->SetHighColor(IsEnabled() ? ui_color(Z_DOCUMENT_TEXT_COLOR) : make_color(144, 144, 144));
    owner->SetDrawingMode(Z_OP_OVER);
    owner->DrawString(mText.c_str(), ZPoint(frame.left + kTextInset * float(OutlineLevel() + 1), frame.top + mBaseline));
    owner->SetDrawingMode(Z_OP_COPY);
}
