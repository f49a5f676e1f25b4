// The builder's text style and margin moves.

#include "document/DocumentBuilder.h"

#include <algorithm>
#include <cstring>

#include "document/Document.h"
#include "html/HTMLTags.h"
#include "html/TagStyle.h"
#include "layout/MarginGlyph.h"

namespace {

// Keeps the text styles on the stack mStyles and the margins as two indent levels. Font, Big and
// Small push an entry and alter only that one, and PopStyle takes it off without going below the
// container's floor. NewStyle looks up a tag's row and applies its style and margin move. A move
// that is not kept lasts until UndoTemporaryMargin, which AddNewLine and AddBullet call.
constexpr int32 kSmallestSize = 1;
constexpr int32 kLargestSize = 7;

// The 64-bit argument lets a base size and a relative size be added without overflow: 3 and +9
// give 12, which becomes 7.
int32 ClampSize(int64 size)
{
    return int32(std::clamp<int64>(size, kSmallestSize, kLargestSize));
}

}  // namespace

void DocumentBuilder::SetTagStyle(const Style& style, StyleChange change)
{
    if (change == StyleChange::Open)
        mStyles.PushMerged(style);
    else
        PopStyle();
}

void DocumentBuilder::PopStyle()
{
    mStyles.Pop(FloorsOf(mContainer).style);
}

void DocumentBuilder::NewStyle(int16 code)
{
    const TagStyle& row = FindTagStyle(code);
    // A positive code is a start tag; otherwise the style is popped and the indent is reversed.
    bool start = code > 0;
    if (!row.noStyle)
        SetTagStyle(row.style, start ? StyleChange::Open : StyleChange::Close);
    if (!row.margin)
        return;
    int32 indent = row.indent;
    // The limits differ by one because the depth must already include the list at its start and no
    // longer at its end. A second-level list sees 2, then 1, and moves by the same extra step both
    // times.
    if (row.tag == kTagDl && mDefinitionListDepth >= (start ? 2 : 1))
        indent++;
    MoveMargin(start ? indent : -indent, row.keep, row.tag == kTagBlockquote);
}

// The glyph carries both indents, so that a move of one side keeps the other as it is.
void DocumentBuilder::MoveMargin(int32 delta, bool keep, bool right)
{
    auto* margin = new MarginGlyph(mDocument);
    int32 left = std::max(0, mLeftMargin + delta);
    int32 rightLevel = right ? std::max(0, mRightMargin + delta) : mRightMargin;
    margin->SetLeftMargin(float(left));
    margin->SetRightMargin(float(rightLevel));
    AddGlyph(margin);
    // With a left level of 2, an unkept move of +1 puts 3 in the glyph but leaves mLeftMargin at
    // 2, so a later move of 0 restores it.
    if (keep) {
        mLeftMargin = left;
        mRightMargin = rightLevel;
    } else if (delta != 0) {
        mTemporaryMargin = true;
    }
}

void DocumentBuilder::UndoTemporaryMargin()
{
    if (!mTemporaryMargin)
        return;
    mTemporaryMargin = false;
    MoveMargin(0, false, true);
}

void DocumentBuilder::Font(Tag* attributes)
{
    // Pushed even when no attribute follows, so the end tag has an entry to pop.
    mStyles.Push();
    Style& style = mStyles.Current();
    for (Tag* tag = attributes; tag; tag = tag->Next()) {
        switch (tag->Code()) {
        case kAttrColor:
            style.colored = 1;
            style.color = uint32(tag->Value()) & 0xFFFFFF;
            break;
        case kAttrSize:
            style.size = uint16(ClampSize(tag->IsRelative() ? int64(mBaseFontSize) + tag->Value() : tag->Value()));
            break;
        case kAttrFace:
            if (GetBoolPreference("UseFonts", true) && (mEncoding == 0 || mEncoding == 14))
                FontFace(tag->String());
            break;
        default:
            break;
        }
    }
}

// The first name of the list that is an installed family wins; failing that, the first
// that has a substitute, with the substitute's name; failing both, the face is cleared.
void DocumentBuilder::FontFace(const char* list)
{
    ZString chosen;
    bool installed = false;
    // If the first name only has a substitute and the second is installed, the second wins.
    for (const char* name = list; *name && !installed;) {
        name += strspn(name, " \t\r\n");
        size_t length = strcspn(name, ",");
        ZString candidate(name, int32(length));
        ZString substitute;
        FontFaceMatch match =
            mServices.matchFontFace ? mServices.matchFontFace(candidate.String(), &substitute) : FontFaceMatch::None;
        if (match == FontFaceMatch::Installed) {
            chosen = candidate;
            installed = true;
        } else if (match == FontFaceMatch::Substituted && chosen.IsEmpty()) {
            chosen = substitute;
        }
        // The length stops at a comma or the terminator, so the scan cannot run past the list.
        name += length;
        if (*name == ',')
            name++;
    }
    mStyles.Current().SetFace(chosen.IsEmpty() ? nullptr : chosen.String());
}

void DocumentBuilder::BaseFont(Tag* attributes)
{
    for (Tag* tag = attributes; tag; tag = tag->Next()) {
        if (tag->Code() != kAttrSize)
            continue;
        // The base keeps sizes outside 1 to 7 while the style is clamped: SIZE=9 stores 9 and
        // shows 7, and a later FONT SIZE=-3 gives 6.
        mBaseFontSize = int16(std::clamp(tag->Value(), -32768, 32767));
        mStyles.Current().size = uint16(ClampSize(tag->Value()));
    }
}

void DocumentBuilder::Big()
{
    mStyles.Push();
    Style& style = mStyles.Current();
    // A size of 0 means none is set and is treated as 3, giving 4 here and 2 in Small.
    style.size = uint16(style.size ? std::min<int32>(style.size + 1, kLargestSize) : 4);
}

void DocumentBuilder::Small()
{
    mStyles.Push();
    Style& style = mStyles.Current();
    style.size = uint16(style.size ? std::max<int32>(style.size - 1, kSmallestSize) : 2);
}
