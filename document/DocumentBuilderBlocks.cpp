// The builder's block structure: breaks, paragraphs, alignment, lists and rules.

#include "document/DocumentBuilder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "document/Document.h"
#include "html/HTMLTags.h"
#include "layout/AlignmentGlyph.h"
#include "layout/BulletGlyph.h"
#include "layout/LineBreakGlyph.h"
#include "layout/PageGlyph.h"
#include "layout/RuleGlyph.h"
#include "layout/TextGlyph.h"

namespace {

// Turns block tags into glyphs plus one break held in mPendingBreak. AddNewLine and BlankLine set
// that break, and a line break that arrives while one is pending puts a LineBreakGlyph in the
// page. Alignment and lists are stacks with a depth counter: a pop stops at the floor that
// FloorsOf gives for the current container, so a stray end tag leaves the levels below it alone.
// Alignment changes reach the page as glyphs added by Align.
Glyph::BreakType ClearBreak(Tag* clear)
{
    switch (clear->Value()) {
    case kValueLeft:
        return Glyph::kBreakClearLeft;
    case kValueRight:
        return Glyph::kBreakClearRight;
    case kValueBoth:
        // This rewrites the tag in the caller's attribute chain as well as choosing the result.
        clear->SetAttribute(kAttrClear, kValueAll, false);
        return Glyph::kBreakClearAll;
    default:
        return Glyph::kBreakClearAll;
    }
}

bool IsSingleBlank(Glyph* glyph)
{
    if (!glyph->IsText())
        return false;
    auto* text = static_cast<TextGlyph*>(glyph);
    const char* bytes = text->GetText();
    return text->GetTextCount() == 1 && bytes && *bytes == ' ';
}

// A decimal number after optional white space and sign; false when there is none.
bool ReadDecimal(const char* text, int32* number)
{
    char* end = nullptr;
    // strtol sets errno only on failure, so an old ERANGE left here would make a good number look
    // out of range.
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text)
        return false;
    // Where long has 64 bits, 3000000000 parses without ERANGE and the comparison catches it; the
    // result is INT32_MAX.
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        value = value < 0 ? INT32_MIN : INT32_MAX;
    *number = int32(value);
    return true;
}

}  // namespace

void DocumentBuilder::AddNewLine(Tag* attributes)
{
    Glyph::BreakType kind = Glyph::kBreakLine;
    if (Tag* clear = FindAttribute(attributes, kAttrClear))
        kind = ClearBreak(clear);
    // The margin glyph belongs before the new break, so it is added while mPendingBreak still
    // holds the earlier one.
    UndoTemporaryMargin();
    if (mPendingBreak != Glyph::kBreakNone)
        AddGlyph(new LineBreakGlyph);
    mPendingBreak = kind;
}

// Nothing before the last glyph but links and single blanks: no line to separate from. A
// cell's leading break counts as a line.
bool DocumentBuilder::NothingToSeparate(Glyph* last) const
{
    Glyph* found = last;
    while (found && (found->IsAnchor() || found->IsAnchorEnd() || IsSingleBlank(found)))
        found = found->PreviousSibling();
    if (!found)
        return !PageGlyph::LeadsWithBreak(mContainer);
    return found->Floating() || found->IsBullet();
}

// Repeated calls do not add up: a pending paragraph or clear-all break stays as it is, while a
// plain line break is raised to a paragraph break. Without the lock nothing changes.
void DocumentBuilder::BlankLine()
{
    if (mPendingBreak == Glyph::kBreakParagraph || mPendingBreak == Glyph::kBreakClearAll || !mContainer)
        return;
    // Layout joins and splits text glyphs while it runs: the children are read under the lock.
    if (!mDocument->Lock())
        return;
    if (SeparatesFromTheLastLine(mContainer->GetLastChild()))
        mPendingBreak = Glyph::kBreakParagraph;
    mDocument->Unlock();
}

bool DocumentBuilder::SeparatesFromTheLastLine(Glyph* last) const
{
    if (NothingToSeparate(last))
        return false;
    // Only the cell's leading break, a block break, stands before.
    if (!last)
        return true;
    if (last->IsSpatial())
        return true;
    // Text followed by two explicit line breaks already shows an empty line and gets no paragraph
    // break; text followed by one still does.
    Glyph* previous = last->PreviousSibling();
    bool twoBreaks = last->IsExplicitLineBreak() && previous && previous->IsExplicitLineBreak();
    return last->GetBreakType() != Glyph::kBreakParagraph && !twoBreaks;
}

void DocumentBuilder::OpenParagraph(Tag* attributes)
{
    if (mParagraphOpen)
        return;
    CloseParagraph(false);
    for (Tag* tag = attributes; tag; tag = tag->Next()) {
        if (tag->Code() != kAttrAlign)
            continue;
        // The flag is set before the push so that the saved entry is negative and PopAlignment can
        // tell that a paragraph owns it.
        mParagraphAlignment = true;
        PushAlignment();
        Align(int16(tag->Value()), false);
    }
    if (mPreformattedDepth > 0)
        AddNewLine(nullptr);
    else
        BlankLine();
    mParagraphOpen = true;
}

void DocumentBuilder::CloseParagraph(bool blank)
{
    if (mParagraphAlignment) {
        Align(PopAlignment(), false);
        // PopAlignment sets the flag again for a negative entry, so it is cleared only after the
        // pop.
        mParagraphAlignment = false;
        BlankLine();
    } else if (blank) {
        BlankLine();
    }
}

void DocumentBuilder::Align(int16 value, bool force)
{
    if (value == mAlignment && !force)
        return;
    auto* glyph = new AlignmentGlyph;
    glyph->SetAlign(value);
    AddGlyph(glyph);
    mAlignment = value;
}

// The sign of an entry carries mParagraphAlignment, which works only for alignment values above
// zero. The depth grows even when the array is full, so that pushes and pops stay paired.
void DocumentBuilder::PushAlignment()
{
    if (mAlignmentDepth < kMaxAlignments)
        mAlignments[mAlignmentDepth] = mParagraphAlignment ? int16(-mAlignment) : mAlignment;
    mAlignmentDepth++;
}

int16 DocumentBuilder::PopAlignment()
{
    int32 floor = FloorsOf(mContainer).align;
    if (mAlignmentDepth <= floor)
        return mAlignment;
    mAlignmentDepth--;
    // The matching push found no room and stored nothing, so the current alignment stays.
    if (mAlignmentDepth >= kMaxAlignments)
        return mAlignment;
    int16 entry = mAlignments[mAlignmentDepth];
    if (entry < 0) {
        mParagraphAlignment = true;
        return int16(-entry);
    }
    return entry;
}

void DocumentBuilder::OpenCenter()
{
    PushAlignment();
    Align(int16(kValueCenter), true);
    // Cleared after the push, which has saved the flag; CloseCenter brings it back through
    // PopAlignment.
    mParagraphAlignment = false;
}

void DocumentBuilder::CloseCenter()
{
    Align(PopAlignment(), true);
}

void DocumentBuilder::OpenDivision(Tag* attributes)
{
    Tag* align = FindAttribute(attributes, kAttrAlign);
    int16 value = align ? int16(align->Value()) : mAlignment;
    PushAlignment();
    Align(value, true);
}

void DocumentBuilder::CloseDivision()
{
    // An aligned paragraph still open has its entry on top of the division's, so it must be popped
    // first.
    CloseParagraph(false);
    CloseCenter();
}

void DocumentBuilder::OpenHeading(Tag* attributes)
{
    // Pushed with or without ALIGN, because CloseHeading pops in either case.
    PushAlignment();
    if (Tag* align = FindAttribute(attributes, kAttrAlign))
        Align(int16(align->Value()), false);
    BlankLine();
}

void DocumentBuilder::CloseHeading()
{
    BlankLine();
    Align(PopAlignment(), false);
}

void DocumentBuilder::AddRule(Tag* attributes)
{
    CloseParagraph(false);
    auto* rule = new RuleGlyph(mDocument);
    // The attributes come first, since the rule's own alignment is read back from the glyph. A
    // centred rule in left-aligned text gives an alignment glyph, the rule and a second alignment
    // glyph.
    SetGlyphAttributes(rule, attributes);
    int16 before = mAlignment;
    Align(int16(rule->GetHAlign()), false);
    AddGlyph(rule);
    Align(before, false);
    AddNewLine(nullptr);
}

void DocumentBuilder::PushList(int16 code, Tag* attributes)
{
    static constexpr uint8 kBullets[] = {'d', 'c', 's'};
    // Unordered lists take their mark from the depth before this list is counted: 'd', 'c', 's',
    // then 'd' again at depth 3. The first character of TYPE overrides it.
    uint8 kind = code == kTagOl ? '1' : kBullets[mListDepth % 3];
    int32 first = 1;
    for (Tag* tag = attributes; tag; tag = tag->Next()) {
        if (tag->Code() == kAttrStart && tag->IsNumeric() && tag->Value() >= 0)
            first = tag->Value();
        else if (tag->Code() == kAttrType && *tag->String())
            kind = uint8(*tag->String());
    }
    if (mListDepth == 0)
        BlankLine();
    // The depth is raised before storing, so lists use entries from 1 up and entry 0 serves
    // bullets outside a list.
    if (mListDepth < kMaxListLevels) {
        mListDepth++;
        mListKinds[mListDepth] = kind;
        mListCounters[mListDepth] = first;
    }
}

void DocumentBuilder::PopList()
{
    int32 floor = FloorsOf(mContainer).list;
    if (mListDepth <= floor)
        return;
    mListDepth--;
    if (mListDepth == 0)
        BlankLine();
}

void DocumentBuilder::AddBullet(Tag* attributes)
{
    int32 level = mListDepth;
    for (Tag* tag = attributes; tag; tag = tag->Next()) {
        if (tag->Code() == kAttrType && *tag->String())
            mListKinds[level] = uint8(*tag->String());
        else if (tag->Code() == kAttrValue)
            ReadDecimal(tag->String(), &mListCounters[level]);
    }
    UndoTemporaryMargin();
    auto* bullet = new BulletGlyph(mDocument);
    bullet->SetKind(mListKinds[level], mListCounters[level]);
    bullet->SetStyle(mStyles.Current());
    AddGlyph(bullet);
    // The counter stops at the largest value, as one more step would overflow.
    if (mListCounters[level] < INT32_MAX)
        mListCounters[level]++;
}
