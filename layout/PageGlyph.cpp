/*
 * Flows a page's children into lines. Layout feeds ready glyphs to PutGlyph, which sets each at
 * the pen or lets Overflow find a break; PutLine then closes the line and LayoutLineV gives its
 * glyphs their final positions. The state of a pass lives in Flow, which outlasts a Layout call
 * that had to stop at an unready child and is dropped once the page is complete. Floats are
 * children too, but are listed apart, and they narrow the lines beside them through GetMargins.
 * The minimum and maximum widths are measured without a pass and cached until ResetLayout.
 */
#include "layout/PageGlyph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "html/HTMLTags.h"
#include "foundation/Debug.h"
#include "draw/DrawPort.h"
#include "layout/GlyphCollector.h"
#include "layout/MarginGlyph.h"
#include "layout/NestingGuard.h"
#include "layout/TextGlyph.h"
#include "zel/support/ZList.h"

namespace {

// The narrowest room a line keeps beside floats and indents.
constexpr float kMinimumLine = 20;

bool BreaksLine(Glyph::BreakType kind)
{
    // Relies on the order of the enum: a new kind of break ends a line if it is declared within
    // this range.
    return kind >= Glyph::kBreakSoft && kind <= Glyph::kBreakBlock;
}

// Visits first through last, or through the end of the chain when last is null.
template <typename Visit>
void ForEachInLine(Glyph* first, Glyph* last, Visit visit)
{
    // The sibling is read after the visit, so a visitor must not delete or unlink its glyph.
    for (Glyph* glyph = first; glyph; glyph = glyph->NextSibling()) {
        visit(glyph);
        if (glyph == last)
            break;
    }
}

}  // namespace

// The cursor of one layout pass. It owns the deferred list but not the glyphs in it, and it is not
// copyable because two copies would delete that list twice.
struct PageGlyph::Flow {
    Flow() = default;
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;
    ~Flow() { delete deferred; }

    DrawPort* port = nullptr;
    Glyph* currentAnchor = nullptr;
    // The current anchor seen as a collector; null when there is no anchor or it collects nothing.
    GlyphCollector* anchorCollector = nullptr;
    // Floats that found no room on their line and wait for the next one to start; null when there
    // are none.
    ZList* deferred = nullptr;
    // The edges of the current line in the page's own coordinates, floats and indents taken into
    // account.
    float leftMargin = 0;
    float rightMargin = 0;
    // Distances from the page's sides, as set by margin glyphs; they hold from line to line.
    float leftIndent = 0;
    float rightIndent = 0;
    float x = 0;
    float y = 0;
    // The glyph that opened the current line; null while no line is open, and on the leading line.
    Glyph* lineStart = nullptr;
    // The line open is the page's first, begun at its leading break (lineStart is null).
    bool leadingLine = false;
    // The glyph at which the last Layout call stopped, to be tried again; null when the children
    // ran out.
    Glyph* nextGlyph = nullptr;
    // Where to go on when the children ran out but more were added later.
    Glyph* lastPlaced = nullptr;
    // Floats placed in this pass whose bottom may still lie below the line being laid out:
    // lines only move down within a pass, so a float is dropped from here once a line starts
    // below it, and a page with many floats asks only the few beside the current line.
    std::vector<Glyph*> activeFloats;
    // Starts at the lowest value, so the first query of a pass uses activeFloats whatever its
    // position.
    float floatsPrunedAt = std::numeric_limits<float>::lowest();
    // The lowest float bottom placed in this pass, relative to the page's top.
    float floatDepth = 0;
};

PageGlyph::PageGlyph(LayoutDocument* document) : CompositeGlyph(document)
{
    SetAlign(kValueLeft);
}

PageGlyph::~PageGlyph()
{
    // Deletes the list, not the floats in it, which are also children of the page.
    delete mFloating;
}

PageGlyph::Flow& PageGlyph::F()
{
    // A Flow made here has no port and no placed glyph, so Layout still runs SetupLayout, which
    // takes over its anchor and nothing else.
    if (!mFlow)
        mFlow = std::make_unique<Flow>();
    return *mFlow;
}

float PageGlyph::GetMarginWidth() const
{
    return mFlow ? mFlow->rightMargin - mFlow->leftMargin : mWidth;
}

float PageGlyph::GetDefaultMarginWidth() const
{
    // The line's room without floats. LineBreak compares it with GetMarginWidth to see whether a
    // float narrows the line.
    return mFlow ? mWidth - mFlow->leftIndent - mFlow->rightIndent : mWidth;
}

float PageGlyph::SpaceLeftOnLine() const
{
    return mFlow ? mFlow->rightMargin - mFlow->x : mWidth;
}

Glyph* PageGlyph::LastPlaced() const
{
    return mFlow ? mFlow->lastPlaced : nullptr;
}

bool PageGlyph::IsPage() const
{
    return true;
}

bool PageGlyph::LeadsWithBreak(const Glyph* container)
{
    return container && container->IsPage() && static_cast<const PageGlyph*>(container)->HasLeadingBreak();
}

bool PageGlyph::FollowsLeadingBreak(const Glyph* glyph)
{
    return glyph && !glyph->PreviousSibling() && LeadsWithBreak(glyph->GetParent());
}

int32 PageGlyph::GetBGColor()
{
    return -1;
}

bool PageGlyph::HasBGImage()
{
    return false;
}

int16 PageGlyph::StartingAlignment() const
{
    return kValueLeft;
}

void PageGlyph::AddChild(Glyph* child)
{
    // A float goes into both lists: the child list keeps its place in the page, and mFloating lets
    // the margins find it. The glyph is asked here, so it must know whether it floats before it is
    // added.
    if (child && child->Floating()) {
        if (!mFloating)
            mFloating = new ZList;
        mFloating->AddItem(child);
    }
    CompositeGlyph::AddChild(child);
}

void PageGlyph::DeleteChild(Glyph* child)
{
    if (!child || child->GetParent() != this)
        return;
    // Comes before the deletion because the page's pointers move on to the child's siblings, which
    // can be read just while the child exists.
    ForgetChild(child);
    CompositeGlyph::DeleteChild(child);
}

// No pointer of the page may outlive the child it points to.
void PageGlyph::ForgetChild(Glyph* child)
{
    if (mFloating)
        mFloating->RemoveItem(child);
    // Draw ends at this glyph, so it steps back to one that is laid out; without a previous
    // sibling it becomes null and Draw shows nothing.
    if (mLastLaidOut == child)
        mLastLaidOut = child->PreviousSibling();
    if (!mFlow)
        return;
    Flow& flow = *mFlow;
    if (flow.deferred)
        flow.deferred->RemoveItem(child);
    std::erase(flow.activeFloats, child);
    // Stepping back makes a resumed pass go on with the sibling that followed the deleted child.
    if (flow.lastPlaced == child)
        flow.lastPlaced = child->PreviousSibling();
    // The cursors that point at work still to be done move forward instead.
    if (flow.nextGlyph == child)
        flow.nextGlyph = child->NextSibling();
    if (flow.lineStart == child)
        flow.lineStart = child->NextSibling();
    if (flow.currentAnchor == child)
        SetCurrentAnchor(nullptr);
}

void PageGlyph::SetCurrentAnchor(Glyph* anchor)
{
    // May be called before a pass: the anchor is kept in a fresh Flow until SetupLayout carries it
    // over.
    Flow& flow = F();
    flow.currentAnchor = anchor;
    flow.anchorCollector = dynamic_cast<GlyphCollector*>(anchor);
}

bool PageGlyph::ReadyForLayout()
{
    if (mClassFlags & kReady)
        return true;
    // An open page may still get children, so readiness is neither reported nor remembered.
    if (IsOpen())
        return false;
    NestingGuard guard;
    // Answers ready so that the containers above do not wait for content that Layout will skip;
    // the flag stays unset.
    if (guard.TooDeep())
        return true;
    for (Glyph* child = GetChildren(); child; child = child->NextSibling()) {
        if (!child->ReadyForLayout())
            return false;
    }
    mClassFlags |= kReady;
    return true;
}

void PageGlyph::Layout(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return;
    // There are three ways to begin: at the glyph that was not ready, after the last one placed,
    // or with a new pass from the first child.
    Glyph* glyph = mFlow ? mFlow->nextGlyph : nullptr;
    if (!glyph) {
        if (!LastPlaced()) {
            SetupLayout(port);
            glyph = GetChildren();
        } else {
            glyph = mFlow->lastPlaced->NextSibling();
        }
    }
    Flow& flow = F();
    // Stops at the first glyph that is not ready, even if later ones are, since their positions
    // depend on it. PutGlyph may return an earlier glyph, or the new rest of a split text, so the
    // loop does not simply walk the chain.
    while (glyph && glyph->ReadyForLayout()) {
        flow.lastPlaced = glyph;
        glyph = PutGlyph(glyph);
    }
    flow.nextGlyph = glyph;
    bool complete = !glyph && !IsOpen();
    if (complete) {
        // Null closes the line through the end of the chain.
        PutLine(nullptr);
        // Floats deferred on the last line have no further line start to place them.
        LayoutDeferedFloating();
        // A float placed late may stand before other laid out glyphs in the chain, and Draw would
        // end there; naming the last child lets it reach them all.
        if (mLastLaidOut)
            mLastLaidOut = GetLastChild();
    }
    // A float may hang below the last line: lines ending 100 below the top and a float ending at
    // 140 give a height of 140.
    mHeight = std::max(flow.y - mTop, flow.floatDepth);
    // The next pass starts over; until then the page needs no cursor.
    if (complete)
        mFlow.reset();
}

void PageGlyph::ResetCursor()
{
    mFlow.reset();
}

void PageGlyph::SetupLayout(DrawPort* port)
{
    // A pass starts with a new cursor; only the open anchor carries over.
    Glyph* anchor = mFlow ? mFlow->currentAnchor : nullptr;
    GlyphCollector* collector = mFlow ? mFlow->anchorCollector : nullptr;
    mFlow = std::make_unique<Flow>();
    Flow& flow = *mFlow;
    flow.port = port;
    flow.currentAnchor = anchor;
    flow.anchorCollector = collector;
    // Text wrapped by the last pass is joined first, so that it can be broken anew at the present
    // width.
    RemoveSoftBreaks();
    // Needs the port that was stored in the new cursor above.
    PrepareFloating();
    SetAlign(StartingAlignment());
    flow.y = mTop;
    mMaxX = 0;
    // Comes last because the leading line starts from flow.y and the indents set up before.
    if (HasLeadingBreak())
        StartLeadingLine();
}

// Begins the first line at the leading break, as a block break glyph placed first would.
void PageGlyph::StartLeadingLine()
{
    Flow& flow = F();
    LayoutDeferedFloating();
    flow.y += LineBreak(flow.y, kBreakBlock);
    flow.lineStart = nullptr;
    flow.leadingLine = true;
    UpdateMargins();
    flow.x = flow.leftMargin;
}

// Ends the first line when nothing but the leading break stands on it.
void PageGlyph::FinishLeadingLine()
{
    Flow& flow = F();
    // The line gets no height: flow.y stays, and the first child's own break then opens a line at
    // the same place.
    mMaxX = std::max(mMaxX, flow.x);
    flow.leadingLine = false;
    flow.x = flow.leftMargin;
}

// The widths a page needs are those of its text unwrapped: the wraps of its last layout go
// before it is measured, unless a pass is under way, which relies on them.
void PageGlyph::JoinWrappedText()
{
    if (!mFlow)
        RemoveSoftBreaks();
}

void PageGlyph::RemoveSoftBreaks()
{
    for (Glyph* child = GetChildren(); child;) {
        // Read first, because the child may be deleted below.
        Glyph* next = child->NextSibling();
        if (child->StoredBreakType() == kBreakSoft) {
            Glyph* previous = child->PreviousSibling();
            // When the previous text takes the child's text back, the child is deleted; otherwise
            // it stays a glyph of its own and just loses the break.
            if (previous && previous->IsText() && child->IsText() &&
                static_cast<TextGlyph*>(previous)->RemoveSoftBreak(static_cast<TextGlyph*>(child)))
                DeleteChild(child);
            else
                child->SetBreakType(kBreakNone);
        }
        child = next;
    }
}

void PageGlyph::PrepareFloating()
{
    if (!mFloating)
        return;
    // Gives the floats their sizes before any line is placed; PutGlyph lays each out again when
    // the flow reaches it.
    for (int32 i = 0; i < mFloating->CountItems(); i++)
        static_cast<Glyph*>(mFloating->ItemAt(i))->Layout(F().port);
}

template <typename Visit>
void PageGlyph::ForEachFloatFrom(float y, Visit visit)
{
    Flow& flow = F();
    // Both branches may pass floats that do not touch y, so a visitor must test the position
    // itself.
    if (y >= flow.floatsPrunedAt) {
        std::erase_if(flow.activeFloats, [y](Glyph* floating) {
            // A float whose bottom equals y is kept, because BesideFloat still counts it: one from
            // 100 to 150 stays for a line at 150 and goes for one at 151.
            return floating->GetTop() + floating->GetHeight() < y;
        });
        flow.floatsPrunedAt = y;
        for (Glyph* floating : flow.activeFloats)
            visit(floating);
        return;
    }
    // Asked about a line above the ones laid out: every float of the page counts.
    for (int32 i = 0; mFloating && i < mFloating->CountItems(); i++)
        visit(static_cast<Glyph*>(mFloating->ItemAt(i)));
}

bool PageGlyph::NarrowsLineAt(Glyph* floating, float y)
{
    float top = floating->GetTop();
    // Floats not yet placed are ignored. The bottom is excluded: a float from 100 to 150 narrows a
    // line at 149 but not one at 150.
    return floating->IsLayoutComplete() && top <= y && y < top + floating->GetHeight();
}

void PageGlyph::GetMargins(float y, float* left, float* right)
{
    Flow& flow = F();
    float pageRight = mLeft + mWidth;
    *left = mLeft + flow.leftIndent;
    *right = pageRight - flow.rightIndent;
    ForEachFloatFrom(y, [&](Glyph* floating) {
        if (!NarrowsLineAt(floating, y))
            return;
        // The float that reaches furthest in decides each side.
        if (floating->GetAlign() == kValueLeft)
            *left = std::max(*left, floating->GetLeft() + floating->GetWidth());
        else
            *right = std::min(*right, floating->GetLeft());
    });
    // On a page from 0 to 300 with left floats reaching 290, left moves back to 280. A page
    // narrower than the minimum starts at its own left edge.
    if (pageRight - *left < kMinimumLine)
        *left = std::max(pageRight - kMinimumLine, mLeft);
    // The right edge is widened in the same way, across a float if need be, but not beyond the
    // page.
    if (*right - *left < kMinimumLine)
        *right = std::min(*left + kMinimumLine, pageRight);
}

void PageGlyph::UpdateMargins()
{
    // To be called after a change of flow.y, an indent or the placed floats. The pen does not
    // move, so callers adjust flow.x themselves.
    Flow& flow = F();
    GetMargins(flow.y, &flow.leftMargin, &flow.rightMargin);
}

// Returns how far below y a line must start to clear the floats that the kind of break names; 0
// when there is nothing to clear.
float PageGlyph::LineBreak(float y, BreakType kind)
{
    if (kind <= kBreakParagraph || GetDefaultMarginWidth() <= GetMarginWidth() || !mFloating)
        return 0;
    // -1 marks a side without a float.
    float lowestLeft = -1;
    float lowestRight = -1;
    ForEachFloatFrom(y, [&](Glyph* floating) {
        if (!NarrowsLineAt(floating, y))
            return;
        float bottom = floating->GetTop() + floating->GetHeight();
        float& lowest = floating->GetAlign() == kValueLeft ? lowestLeft : lowestRight;
        lowest = std::max(lowest, bottom);
    });
    if (lowestLeft == -1 && lowestRight == -1)
        return 0;
    // With y at 100, a left float ending at 150 and a right one at 180, clearing left gives 50,
    // and clearing right or both gives 80. A block break clears nothing.
    switch (kind) {
    case kBreakClearLeft:
        return lowestLeft == -1 ? 0 : lowestLeft - y;
    case kBreakClearRight:
        return lowestRight == -1 ? 0 : lowestRight - y;
    case kBreakClearAll:
        return lowestLeft > lowestRight ? lowestLeft - y : lowestRight - y;
    default:
        return 0;
    }
}

bool PageGlyph::BesideFloat(float y)
{
    bool beside = false;
    ForEachFloatFrom(y, [&](Glyph* floating) {
        float top = floating->GetTop();
        // Includes the bottom edge, unlike NarrowsLineAt.
        if (floating->IsLayoutComplete() && top <= y && y <= top + floating->GetHeight())
            beside = true;
    });
    return beside;
}

// Places one glyph and returns the one to place next, which may be this glyph or an earlier one
// when the line has to break.
Glyph* PageGlyph::PutGlyph(Glyph* glyph)
{
    Flow& flow = F();
    // Taken before PutLine moves the pen back: it tells StartLine whether the line being ended was
    // still empty, as with two breaks in a row.
    bool atLineStart = flow.x == flow.leftMargin;
    if (glyph->IsSpatial())
        mClassFlags |= kPlacedSpatial;
    // A glyph that already opened this line can come back from Overflow, and its break must not
    // count twice.
    if (BreaksLine(glyph->GetBreakType()) && glyph != flow.lineStart) {
        // Without a previous sibling PutLine would get null and take in every child, so the empty
        // leading line is ended separately.
        if (flow.leadingLine && !glyph->PreviousSibling())
            FinishLeadingLine();
        else
            PutLine(glyph->PreviousSibling());
    }
    if (!flow.lineStart && !flow.leadingLine)
        StartLine(glyph, atLineStart);
    // Comes after the line is opened, because a margin glyph changes the page's indents and the
    // pen here; the left edge is therefore set afterwards.
    glyph->Layout(flow.port);
    float width = glyph->GetWidth();
    if (glyph->Floating())
        return PlaceFloat(glyph, width);
    glyph->SetLeft(flow.x);
    // A glyph that ends exactly at the margin still fits.
    if (flow.x + width <= flow.rightMargin) {
        flow.x += width;
        return glyph->NextSibling();
    }
    return Overflow(glyph, width);
}

void PageGlyph::StartLine(Glyph* glyph, bool atLineStart)
{
    Flow& flow = F();
    // Waiting floats are placed at the top of the new line, before its clearance and margins are
    // worked out.
    LayoutDeferedFloating();
    BreakType kind = glyph->GetBreakType();
    if (BreaksLine(kind)) {
        float clearance = LineBreak(flow.y, kind);
        // Moving below the floats takes the place of a blank line.
        if (clearance > 0) {
            flow.y += clearance;
        } else if (kind >= kBreakLine && kind <= kBreakClearAll) {
            // A paragraph break always leaves a blank line; a second break in a row leaves one
            // too, unless it follows a block break.
            Glyph* previous = glyph->PreviousSibling();
            bool afterBlock = previous ? previous->GetBreakType() == kBreakBlock : HasLeadingBreak();
            if (kind == kBreakParagraph || (atLineStart && !afterBlock))
                flow.y += flow.port->BlankLineHeight();
        }
    }
    flow.lineStart = glyph;
    // The floats beside the line may be others now that flow.y has moved.
    UpdateMargins();
    flow.x = flow.leftMargin;
}

Glyph* PageGlyph::PlaceFloat(Glyph* glyph, float width)
{
    Flow& flow = F();
    int16 align = glyph->GetAlign();
    // A left float needs the pen within 3 of the left margin; a right one needs its width in the
    // room left. With the margin at 300 and the pen at 250, a right float 60 wide waits for the
    // next line.
    if ((align == kValueLeft && flow.leftMargin + 3 < flow.x) ||
        (align == kValueRight && flow.rightMargin - flow.x < width)) {
        pprint("Problem floating image\n");
        DeferFloatingLayout(glyph);
    } else {
        float oldLeft = flow.leftMargin;
        LayoutFloatingGlyph(glyph);
        UpdateMargins();
        // The pen keeps its distance from the margin: if a float 80 wide moves the margin from 0
        // to 80, a pen at 0 goes to 80.
        flow.x += flow.leftMargin - oldLeft;
    }
    return glyph->NextSibling();
}

Glyph* PageGlyph::Split(Glyph* glyph, int32 index)
{
    Flow& flow = F();
    auto* text = static_cast<TextGlyph*>(glyph);
    // The pen must stand at the text's left edge here. The width is read after the split, so that
    // it counts just the part that stays on the line.
    TextGlyph* rest = text->InsertSoftBreak(index, flow.port);
    AddChildAfter(rest, text);
    flow.x += text->GetWidth();
    return rest;
}

// Whether the glyph continues a line of preformatted text: it is such text, or it stands
// (without a break of its own, as a link or a picture may) after such text on the line.
bool PageGlyph::InPreformattedLine(Glyph* glyph)
{
    if (glyph->IsText())
        return glyph->GetStyle()->preformatted;
    if (glyph->GetBreakType() >= kBreakSoft)
        return false;
    for (Glyph* before = glyph->PreviousSibling(); before; before = before->PreviousSibling()) {
        if (before->IsText())
            return before->GetStyle()->preformatted;
        // Tested after the text check, so that a text that opens the line still decides.
        if (before == F().lineStart || before->GetBreakType() >= kBreakSoft)
            return false;
    }
    return false;
}

// Handles a glyph that passes the right margin, before the pen has moved past it. It tries in turn
// to let the glyph stand, split its text, break earlier on the line, move below the floats, and
// break before the run; failing these, the run overflows.
Glyph* PageGlyph::Overflow(Glyph* glyph, float width)
{
    Flow& flow = F();
    if (glyph->IsTable() && BesideFloat(flow.y)) {
        flow.x += width;
        return glyph->NextSibling();
    }
    // Preformatted text is never wrapped: not inside a glyph, and not between the glyphs a
    // line of it is made of where markup starts, wherever the pen already stands.
    if (InPreformattedLine(glyph)) {
        flow.x += width;
        return glyph->NextSibling();
    }
    if (glyph->IsText() && flow.rightMargin > flow.x) {
        auto* text = static_cast<TextGlyph*>(glyph);
        // With something already on the line the text may move down whole, at index 0; at the left
        // margin that would gain nothing.
        ZeroFit zeroFit = flow.x != flow.leftMargin ? ZeroFit::Allowed : ZeroFit::Refused;
        int32 index = text->BreakText(flow.rightMargin - flow.x, zeroFit, flow.port);
        if (index >= text->GetTextCount()) {
            flow.x += width;
            return glyph->NextSibling();
        }
        // Index 0 would part the text from the glyph before it, so it counts just when the text is
        // separable; otherwise the search goes on backwards.
        if (index > 0 || text->Separable())
            return Split(text, index);
    }

    // Search backwards for a place to break the line. The first line of a page with a leading
    // break starts before every child (lineStart is null), and cannot break before the first.
    Glyph* breakAt = glyph;
    while (!breakAt->Separable() && breakAt != flow.lineStart && breakAt->PreviousSibling() &&
           breakAt->PreviousSibling() != flow.lineStart) {
        breakAt = breakAt->PreviousSibling();
        // The pen goes back with the search, so it stands at the left edge of breakAt.
        flow.x -= breakAt->GetWidth();
        if (breakAt->IsText() && breakAt->GetWidth() > 1 && !breakAt->GetStyle()->preformatted) {
            // Asking for one less than the full width makes the text look for a break before its
            // end; the part after it moves down with the glyphs joined to it.
            int32 index = static_cast<TextGlyph*>(breakAt)->BreakText(
                breakAt->GetWidth() - 1, ZeroFit::Allowed, flow.port);
            if (index > 0)
                return Split(breakAt, index);
        }
    }

    float clearance = 0;
    // The clearance is worked out just when the pen is back at the left margin, that is, when
    // nothing before breakAt takes up room on the line.
    if (flow.x == flow.leftMargin && (clearance = LineBreak(flow.y, kBreakClearAll)) > 0) {
        // Nothing fits beside the floats: place it again below them.
        flow.y += clearance;
        UpdateMargins();
        flow.x = flow.leftMargin;
        return breakAt;
    }
    // A break needs something to leave behind. The glyph right after lineStart may move down just
    // when lineStart is spatial, and on the leading line any child but the first may.
    bool breakable = flow.leadingLine ? breakAt->PreviousSibling() != nullptr
                                      : breakAt != flow.lineStart &&
                                            (breakAt->PreviousSibling() != flow.lineStart || flow.lineStart->IsSpatial());
    if (breakable) {
        // PutGlyph meets this break when it gets the glyph again, closes the line before it and
        // opens a new one; RemoveSoftBreaks clears it before the next pass.
        breakAt->SetBreakType(kBreakSoft);
        return breakAt;
    }
    // The run cannot be broken and stays on this line, overflowing it.
    ForEachInLine(breakAt, glyph, [&flow](Glyph* inRun) { flow.x += inRun->GetWidth(); });
    // The run's widths are back in the pen, so the flow goes on after the glyph, not after
    // breakAt.
    return glyph->NextSibling();
}

void PageGlyph::PutLine(Glyph* last)
{
    Flow& flow = F();
    // Without an open line there is nothing to close, so a repeated call is harmless.
    if (!flow.lineStart && !flow.leadingLine)
        return;
    Glyph* first = flow.leadingLine ? GetChildren() : flow.lineStart;
    flow.y = LayoutLineV(flow.y, flow.rightMargin - flow.x, GetAlign(), first, last);
    // A line opened by a ruler does not count towards the used width.
    if (flow.leadingLine || !flow.lineStart->IsRuler())
        mMaxX = std::max(mMaxX, flow.x);
    flow.lineStart = nullptr;
    flow.leadingLine = false;
    flow.x = flow.leftMargin;
}

// Sets the tops relative to a baseline at 0, negative upwards, then moves the line into place and
// returns the y below it. Each step relies on the ascent and descent that the one before left.
float PageGlyph::LayoutLineV(float top, float space, int16 align, Glyph* first, Glyph* last)
{
    Flow& flow = F();
    if (!first)
        return top;
    float ascent = 0;
    float descent = 0;
    ForEachInLine(first, last, [&](Glyph* glyph) {
        // Glyphs without an alignment already have a top relative to the baseline and give the
        // line its first extent.
        if (glyph->GetAlign() == 0) {
            ascent = std::max(ascent, -glyph->GetTop());
            descent = std::max(descent, glyph->GetTop() + glyph->GetHeight());
        }
    });
    ForEachInLine(first, last, [&](Glyph* glyph) {
        float height = glyph->GetHeight();
        switch (glyph->GetAlign()) {
        // These wait for the next step, which needs the extent that the other glyphs give; floats
        // take no part.
        case 0: case kValueAbsBottom: case kValueAbsMiddle: case kValueLeft: case kValueRight:
            break;
        case kValueTop: case kValueTextTop:
            // With an ascent of 10, a glyph 30 high hangs from -10 and brings the descent to 20.
            glyph->SetTop(-ascent);
            descent = std::max(descent, height - ascent);
            break;
        case kValueMiddle:
            // Centred on the baseline: a height of 30 reaches 15 above and 15 below.
            glyph->SetTop(-height / 2);
            ascent = std::max(ascent, height / 2);
            descent = std::max(descent, height - height / 2);
            break;
        default:
            glyph->SetTop(-height);
            ascent = std::max(ascent, height);
            break;
        }
    });
    ForEachInLine(first, last, [&](Glyph* glyph) {
        int16 own = glyph->GetAlign();
        float height = glyph->GetHeight();
        if (own == kValueAbsMiddle || ((own == kValueLeft || own == kValueRight) && !glyph->Floating())) {
            // The distance of the glyph's top above the baseline. With ascent 20, descent 10 and
            // height 10 it is 10: the glyph spans -10 to 0, around the line's middle at -5.
            float centre = ascent - (ascent + descent - height) / 2;
            glyph->SetTop(-centre);
            ascent = std::max(ascent, centre);
            descent = std::max(descent, height - centre);
        } else if (own == kValueAbsBottom) {
            // The bottom meets the line's lowest point: descent 10 and height 40 give a top of
            // -30.
            glyph->SetTop(descent - height);
            ascent = std::max(ascent, height - descent);
        }
    });
    float shift = 0;
    // With 60 left over, centring shifts by 30 and right alignment by 60; an overflowing line has
    // negative space and is not shifted.
    if (align == kValueCenter)
        shift = std::max(0.0f, space / 2);
    else if (align == kValueRight)
        shift = std::max(0.0f, space);
    float baseline = top + ascent;
    ForEachInLine(first, last, [&](Glyph* glyph) {
        // Floats have their position from LayoutFloatingGlyph and must not move with the line, but
        // the open anchor collects them too.
        if (!glyph->Floating()) {
            glyph->SetTop(glyph->GetTop() + baseline);
            glyph->SetLeft(glyph->GetLeft() + shift);
            mLastLaidOut = glyph;
            glyph->LayoutComplete(flow.port);
        }
        if (flow.anchorCollector)
            flow.anchorCollector->AddGlyph(glyph);
    });
    return baseline + descent;
}

void PageGlyph::LayoutFloatingGlyph(Glyph* glyph)
{
    Flow& flow = F();
    glyph->SetTop(flow.y);
    // The margins already allow for earlier floats, so a second one on the same side stands beside
    // the first. Callers update the margins afterwards.
    if (glyph->GetAlign() == kValueLeft)
        glyph->SetLeft(flow.leftMargin);
    else
        glyph->SetLeft(flow.rightMargin - glyph->GetWidth());
    glyph->LayoutComplete(flow.port);
    mLastLaidOut = glyph;
    flow.activeFloats.push_back(glyph);
    // Made relative to the page's top, as Layout compares it with a height.
    flow.floatDepth = std::max(flow.floatDepth, glyph->GetTop() + glyph->GetHeight() - mTop);
}

void PageGlyph::DeferFloatingLayout(Glyph* glyph)
{
    Flow& flow = F();
    if (!flow.deferred)
        flow.deferred = new ZList;
    flow.deferred->AddItem(glyph);
}

void PageGlyph::LayoutDeferedFloating()
{
    Flow& flow = F();
    if (!flow.deferred)
        return;
    ZList* deferred = flow.deferred;
    // Taken off the flow first, so that the next line start does not place the same floats again.
    flow.deferred = nullptr;
    for (int32 i = 0; i < deferred->CountItems(); i++) {
        LayoutFloatingGlyph(static_cast<Glyph*>(deferred->ItemAt(i)));
        // Updated after each float, so that the next one and the pen keep clear of it.
        UpdateMargins();
        flow.x = std::max(flow.x, flow.leftMargin);
    }
    delete deferred;
}

void PageGlyph::SetLeftMarginDefault(float indent)
{
    Flow& flow = F();
    flow.leftIndent = 0;
    if (indent != 0) {
        UpdateMargins();
        // The indent is measured from the floats beside the line: with the page's left at 0, a
        // float reaching 100 and an indent of 40, it becomes 140. Zeroing it first keeps the old
        // indent from adding up.
        flow.leftIndent = flow.leftMargin - mLeft + indent;
    }
    UpdateMargins();
    // The pen returns to the margin, so the indent has to change at the start of a line.
    flow.x = flow.leftMargin;
}

void PageGlyph::SetRightMarginDefault(float indent)
{
    Flow& flow = F();
    flow.rightIndent = 0;
    if (indent != 0) {
        UpdateMargins();
        // The same for the right side: on a page 300 wide from 0, with no left indent or float and
        // a right float starting at 250, an indent of 40 gives 90 and a margin at 210.
        flow.rightIndent = mWidth + flow.leftMargin - flow.leftIndent - flow.rightMargin + indent;
    }
    UpdateMargins();
    flow.x = flow.leftMargin;
}

float PageGlyph::GetUsedWidth() const
{
    float used = mMaxX - mLeft;
    // A float is measured by its own width, as it may be wider than the lines.
    for (int32 i = 0; mFloating && i < mFloating->CountItems(); i++)
        used = std::max(used, static_cast<Glyph*>(mFloating->ItemAt(i))->GetWidth());
    return used;
}

float PageGlyph::GetMinUsedWidth(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return 0;
    // A negative value means not measured yet.
    if (mMinUsedWidth >= 0)
        return mMinUsedWidth;
    JoinWrappedText();
    // A run is a glyph and every following glyph before which the line cannot break.
    float widest = 0;
    float margin = 0;
    for (Glyph* glyph = GetChildren(); glyph;) {
        float run = 0;
        // The first glyph is taken whether separable or not, so each round moves on. Joined glyphs
        // of 30 and 20 under a margin of 40 need 90.
        do {
            if (glyph->IsMargin())
                margin = static_cast<MarginGlyph*>(glyph)->GetLeftMargin();
            run += glyph->GetMinUsedWidth(port);
            glyph = glyph->NextSibling();
        } while (glyph && !glyph->Separable());
        widest = std::max(widest, run + margin);
    }
    mMinUsedWidth = widest;
    return widest;
}

float PageGlyph::GetMaxUsedWidth(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep())
        return 0;
    if (mMaxUsedWidth >= 0)
        return mMaxUsedWidth;
    JoinWrappedText();
    float widest = 0;
    float margin = 0;
    float line = 0;
    bool lineEmpty = true;
    for (Glyph* glyph = GetChildren(); glyph; glyph = glyph->NextSibling()) {
        // A break comes before the glyph that carries it and ends the line so far. A soft
        // break is a wrap of the last layout, which the unwrapped width knows nothing of.
        BreakType kind = glyph->GetBreakType();
        // A break on the first glyph ends nothing. Glyphs of 100 and 50, then one of 80 with a
        // line break, give 150.
        if (kind >= kBreakLine && kind <= kBreakBlock && !lineEmpty) {
            widest = std::max(widest, line + margin);
            line = 0;
            lineEmpty = true;
        }
        // Read after the break is handled, so the line just ended keeps the margin it stood under.
        if (glyph->IsMargin())
            margin = static_cast<MarginGlyph*>(glyph)->GetLeftMargin();
        line += glyph->GetMaxUsedWidth(port);
        lineEmpty = false;
    }
    // The last line has no break after it and is counted here.
    mMaxUsedWidth = std::max(widest, line + margin);
    return mMaxUsedWidth;
}

void PageGlyph::ResetLayout()
{
    // Both widths depend on the children and are measured again when next asked for.
    mMinUsedWidth = -1;
    mMaxUsedWidth = -1;
    CompositeGlyph::ResetLayout();
    mClassFlags &= ~kPlacedSpatial;
}

void PageGlyph::Draw(DrawPort* port)
{
    NestingGuard guard;
    if (guard.TooDeep() || !mLastLaidOut)
        return;
    ZRect clip = port->GetClip();
    // Edges are compared as whole pixels, both ends included: a child ending at 99.5 counts as
    // touching a clip that starts at 99.6, since both round to 100.
    float clipTop = std::round(clip.top);
    float clipBottom = std::round(clip.bottom);
    for (Glyph* child = GetChildren(); child; child = child->NextSibling()) {
        if (child->DoesDrawing()) {
            float top = std::round(child->GetTop());
            float bottom = std::round(child->GetTop() + child->GetHeight());
            if (top <= clipBottom && bottom >= clipTop)
                child->Draw(port);
        }
        // Children after this one have no position from the pass yet. The test stands outside the
        // drawing check, so a glyph that draws nothing ends the walk too.
        if (child == mLastLaidOut)
            break;
    }
}
