// The builder's framesets and frames, and the OBJECT and EMBED elements.

#include "document/DocumentBuilder.h"

#include <cstring>

#include "document/ContentFilter.h"
#include "document/Document.h"
#include "html/HTMLTags.h"
#include "layout/ObjectGlyph.h"

namespace {

// A size list, as opposed to a single size.
bool IsList(const char* sizes)
{
    return strpbrk(sizes, " \t\r\n,") != nullptr;
}

int32 Scrolling(Tag* attributes)
{
    Tag* tag = FindAttribute(attributes, kAttrScrolling);
    if (tag && tag->Value() == kValueNo)
        return 0;
    if (tag && tag->Value() == kValueYes)
        return 1;
    return 2;
}

int32 Number(Tag* attributes, int32 code)
{
    Tag* tag = FindAttribute(attributes, code);
    return tag ? tag->Value() : 0;
}

}  // namespace

// ROWS wins over COLS only when it holds a list and COLS does not.
void DocumentBuilder::OpenFrameSet(Tag* attributes)
{
    const char* cols = AttributeText(attributes, kAttrCols);
    const char* rows = AttributeText(attributes, kAttrRows);
    if (!cols && !rows)
        return;
    bool useRows = !cols || (rows && IsList(rows) && !IsList(cols));
    if (!mDocument->Lock())
        return;
    mDocument->OpenFrameset(!useRows, useRows ? rows : cols);
    mDocument->Unlock();
}

void DocumentBuilder::CloseFrameSet()
{
    if (!mDocument->Lock())
        return;
    mDocument->CloseFrameset();
    mDocument->Unlock();
}

void DocumentBuilder::AddFrame(Tag** attributes)
{
    const char* src = AttributeText(*attributes, kAttrSrc);
    if (!src || !*src)
        return;
    bool filtered = mFilter && mFilter->ShouldFilterTag(kTagFrame, attributes);
    // A rule may have taken SRC out of the chain: the frame is then one without a source.
    src = AttributeText(*attributes, kAttrSrc);
    if (!filtered && (!src || !*src))
        return;
    if (!mDocument->Lock())
        return;
    if (filtered) {
        mDocument->RemoveFrame();
    } else {
        Tag* chain = *attributes;
        mDocument->AddFrame(Scrolling(chain), Number(chain, kAttrMarginWidth), Number(chain, kAttrMarginHeight),
            AttributeText(chain, kAttrName), src);
    }
    mDocument->Unlock();
}

void DocumentBuilder::OpenObject(Tag* attributes, bool embed)
{
    bool& open = embed ? mInEmbed : mInObject;
    ObjectGlyph*& glyph = embed ? mEmbedGlyph : mObjectGlyph;
    if (open)
        return;
    glyph = ObjectGlyph::CreateObjectGlyph(attributes, mDocument);
    if (!glyph)
        return;
    open = true;
    SetGlyphAttributes(glyph, attributes);
}

void DocumentBuilder::CloseObject(bool embed)
{
    bool& open = embed ? mInEmbed : mInObject;
    ObjectGlyph*& glyph = embed ? mEmbedGlyph : mObjectGlyph;
    open = false;
    if (glyph)
        AddGlyph(glyph);
    glyph = nullptr;
}
