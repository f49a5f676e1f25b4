// Finding text in the shown document: the find window and the window's Find Again send
// 'find' {"findthis"}; the view searches its document's text pool from the end of the last
// match, wrapping once to the top, shows the match inverted and scrolls to it, and beeps
// only when the text is nowhere in the page.

#include <algorithm>
#include <vector>

#include "app/HTMLView.h"
#include "document/Document.h"
#include "foundation/Bucket.h"
#include "layout/DocumentGlyph.h"
#include "layout/TextGlyph.h"
#include "zel/interface/Beep.h"
#include "zel/interface/Window.h"

namespace {

// The rectangles the match covers on the page, one for each text run it touches, the run
// holding its first character first (document lock held).
std::vector<ZRect> MatchRects(Document* document, TextMatch match)
{
    std::vector<ZRect> rects;
    DrawPort* port = document->GetDrawPort();
    Glyph* root = document->GetRootGlyph();
    if (!port || !root || !match.Found() || match.End() > document->GetTextLength())
        return rects;
    std::vector<Glyph*> stack{root};
    while (!stack.empty()) {
        Glyph* glyph = stack.back();
        stack.pop_back();
        for (Glyph* child = glyph->GetChildren(); child; child = static_cast<Glyph*>(child->Next()))
            stack.push_back(child);
        if (!glyph->IsText())
            continue;
        auto* text = static_cast<TextGlyph*>(glyph);
        int32 first = text->IndexToPool(0);
        int32 from = std::max(match.start, first);
        int32 to = std::min(match.End(), text->IndexToPool(text->GetTextCount()));
        if (from >= to)
            continue;
        float top = text->GetTop();
        ZRect rect(text->IndexToPixel(from - first, port), top, text->IndexToPixel(to - first, port) - 1,
            top + text->GetHeight() - 1);
        if (from == match.start)
            rects.insert(rects.begin(), rect);
        else
            rects.push_back(rect);
    }
    return rects;
}

}  // namespace

bool HTMLView::FindString(const char* text)
{
    return FindText(text, false);
}

void HTMLView::FindCommand(ZMessage* message)
{
    const char* text = nullptr;
    if (message->FindString("findthis", &text) == Z_OK && text)
        FindText(text, true);
}

bool HTMLView::FindText(const char* text, bool wrap)
{
    if (!mDocument || !text || !*text || !mDocument->Lock())
        return false;
    CBucket* pool = mDocument->GetTextPool();
    int32 length = pool->GetCount();
    // A match past the pool's end belongs to text the page no longer holds.
    TextMatch current = mFound.End() <= length ? mFound : TextMatch();
    TextFinder::Result result;
    if (wrap)
        result = TextFinder::Search(pool->GetData(), length, text, current);
    else
        result.match = TextFinder::FindFrom(pool->GetData(), length, text, current.Found() ? current.End() : 0);
    std::vector<ZRect> rects = MatchRects(mDocument, result.match);
    mDocument->Unlock();
    if (!result.match.Found()) {
        // A search that wrapped to the top let go of the match it started from.
        if (result.wrapped) {
            InvalidateFound();
            mFound = TextMatch();
        }
        Beep();
        return false;
    }
    InvalidateFound();
    mFound = result.match;
    InvalidateFound();
    // A match not laid out yet scrolls nowhere new.
    ZRect bounds = Bounds();
    float left = !rects.empty() && rects.front().left >= 0 ? rects.front().left : bounds.left;
    float top = !rects.empty() && rects.front().top >= 0 ? rects.front().top : bounds.top;
    MakeVisible(left, top);
    return true;
}

void HTMLView::InvalidateFound()
{
    if (!mFound.Found() || !mDocument || !mDocument->Lock())
        return;
    std::vector<ZRect> rects = MatchRects(mDocument, mFound);
    mDocument->Unlock();
    if (!Window())
        return;
    for (const ZRect& rect : rects)
        Invalidate(rect);
}

void HTMLView::Draw(ZRect update)
{
    PageView::Draw(update);
    if (!mFound.Found() || !mDocument || !mDocument->Lock())
        return;
    std::vector<ZRect> rects = MatchRects(mDocument, mFound);
    mDocument->Unlock();
    for (const ZRect& rect : rects) {
        if (rect.Intersects(update))
            InvertRect(rect & update);
    }
}
