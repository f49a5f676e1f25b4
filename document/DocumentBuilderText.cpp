// The builder's text, links and images.

#include "document/DocumentBuilder.h"

#include <cstring>

#include "document/Document.h"
#include "document/Form.h"
#include "html/HTMLTags.h"
#include "layout/PageAnchor.h"
#include "layout/PageImage.h"
#include "layout/TextGlyph.h"

namespace {

constexpr char kScriptOpener[] = "<--";
constexpr int32 kScriptOpenerLength = 3;

}  // namespace

void DocumentBuilder::AddText(const char* text, int32 length)
{
    if (!text || length <= 0)
        return;
    if (TakeSpecialText(text, length))
        return;
    AddTextGlyph(text, length);
}

// Text that is no page text: script text, comments, the title, STYLE and NOFRAMES content,
// and the text of text areas and options.
bool DocumentBuilder::TakeSpecialText(const char* text, int32 length)
{
    // Script text is tested first, so the comment, title and style flags play no part while a
    // script is read.
    if (mInScript) {
        if (mScriptText.IsEmpty() && length >= kScriptOpenerLength &&
            strncmp(text, kScriptOpener, kScriptOpenerLength) == 0) {
            text += kScriptOpenerLength;
            length -= kScriptOpenerLength;
        }
        mScriptText.Append(text, length);
        return true;
    }
    if (mCommentDepth > 0 || mInObject || mInEmbed)
        return true;
    if (mInTitle) {
        AddToTitle(text, length);
        return true;
    }
    if (mInNoFrames || mInStyle)
        return true;
    if (mInTextArea) {
        if (mOpenForm)
            mOpenForm->AddTextAreaText(text, length);
        // Taken even without an open form, so stray text area content does not show as page text.
        return true;
    }
    // The open form decides last; false sends the text on to become a glyph.
    return mOpenForm && mOpenForm->AddText(text, length);
}

void DocumentBuilder::AddTextGlyph(const char* text, int32 length)
{
    if (length <= 0)
        return;
    auto* glyph = new TextGlyph(mDocument);
    Style style = mStyles.Current();
    // The style is a copy, so marking the link here leaves the style stack as it was.
    if (LinkIsOpen())
        style.link = 1;
    if (!mContainer || !mDocument->Lock()) {
        delete glyph;
        return;
    }
    mDocument->AddText(glyph, style, text, length);
    AddGlyph(glyph);
    mDocument->Unlock();
}

void DocumentBuilder::AddToTitle(const char* text, int32 length)
{
    if (!mDocument->Lock())
        return;
    // The title may come in several pieces, so each one is appended to what the document has: "My
    // " and then "page" give "My page".
    ZString title(mDocument->GetTitle());
    title.Append(text, length);
    mDocument->SetTitle(title.String());
    mDocument->Unlock();
}

bool DocumentBuilder::LinkIsOpen() const
{
    PageAnchor* anchor = mOpenAnchor ? PageAnchor::Of(mOpenAnchor) : nullptr;
    // An anchor with an empty HREF does not count as a link, so text inside it is not marked as
    // link text.
    return anchor && *anchor->GetHREF();
}

// A link's text takes the link colour, not the colour of a FONT around it; the style pushed
// here is popped when the link closes, so the FONT's colour comes back after it.
void DocumentBuilder::OpenLink(Tag* attributes)
{
    // Links do not nest: closing the old one first lets the single flag mAnchorStyle stand for the
    // one pushed style.
    CloseLink();
    mStyles.Push();
    mStyles.Current().colored = 0;
    mAnchorStyle = true;
    OpenAnchor(attributes);
}

void DocumentBuilder::OpenAnchor(Tag* attributes)
{
    Glyph* glyph = mServices.newAnchor ? mServices.newAnchor(mDocument) : nullptr;
    PageAnchor* anchor = glyph ? PageAnchor::Of(glyph) : nullptr;
    if (!anchor) {
        delete glyph;
        return;
    }
    // Set before the attributes, so a target given by the tag can take its place.
    anchor->SetTarget(mBaseTarget.String());
    SetGlyphAttributes(glyph, attributes);
    if (AddGlyph(glyph))
        mOpenAnchor = glyph;
}

void DocumentBuilder::CloseLink()
{
    CloseAnchor();
    // Checked apart from mOpenAnchor, since OpenLink pushes the style even if OpenAnchor then
    // fails, and an image map's anchor is closed without having pushed one.
    if (mAnchorStyle) {
        PopStyle();
        mAnchorStyle = false;
    }
}

void DocumentBuilder::CloseAnchor()
{
    if (!mOpenAnchor || !mDocument->LockDocAndWindow())
        return;
    mDocument->AddAnchor(mOpenAnchor);
    if (Glyph* end = mServices.newAnchorEnd ? mServices.newAnchorEnd(mDocument) : nullptr)
        AddGlyph(end);
    mOpenAnchor = nullptr;
    mDocument->UnlockDocAndWindow();
}

void DocumentBuilder::AddImage(Tag* attributes)
{
    // The lock is tried last, so this return has nothing to unlock; each later exit must unlock.
    if (!mServices.newImage || !mContainer || !mDocument->LockDocAndWindow())
        return;
    Glyph* glyph = mServices.newImage(mDocument->GetConnectionManager(), mForceCache, mDocument->GetWorker(), mDocument);
    PageImage* image = glyph ? PageImage::Of(glyph) : nullptr;
    if (!image) {
        delete glyph;
        mDocument->UnlockDocAndWindow();
        return;
    }
    SetGlyphAttributes(glyph, attributes);
    image->SetNoBreak(mNoBreak || mPreformattedDepth > 0);
    if (AddGlyph(glyph)) {
        if (*image->GetUSEMAP() && !mOpenAnchor) {
            // An image map outside any anchor gets one of its own, opened and closed around this
            // single image. CloseAnchor takes the lock again while it is held here, so the lock
            // must allow nesting.
            OpenAnchor(nullptr);
            if (mOpenAnchor) {
                PageAnchor::Of(mOpenAnchor)->AddGlyph(glyph);
                image->SetAnchor(mOpenAnchor);
            }
            CloseAnchor();
        } else if (LinkIsOpen()) {
            image->SetAnchor(mOpenAnchor);
        }
        mDocument->AddImage(glyph);
    }
    mDocument->UnlockDocAndWindow();
}
