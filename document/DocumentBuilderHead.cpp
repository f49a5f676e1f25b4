// The builder's head elements, BODY, ISINDEX and scripts.

#include "document/DocumentBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "document/Document.h"
#include "html/HTMLTags.h"
#include "foundation/UResourceImp.h"
#include "zel/kernel/OS.h"

namespace {

// Carries page-wide settings from tags to the Document: base URL, refresh, colours, margins, event
// scripts and background sound. These changes are made under the document's lock and dropped when
// it is refused; only the expiry time goes to the resource without it. The colours here apply
// where BODY gives none. Script text is gathered in mScriptText, which OpenScript empties and
// CloseScript hands over, and AddIndex composes its form from the builder's own methods.
constexpr int32 kBodyBackground = 0xC0C0C0;
constexpr int32 kBodyText = 0x000000;
constexpr int32 kBodyLink = 0x0000FF;
constexpr int32 kBodyVisited = 0x52188C;
constexpr int32 kBodyActive = 0xFF0000;

// Line ends become LF, then leading LFs and an opening "<!--" are skipped.
ZString CleanScript(const ZString& text)
{
    ZString clean;
    const char* bytes = text.String();
    for (int32 i = 0; i < text.Length(); i++) {
        if (bytes[i] == '\r') {
            clean += '\n';
            // CR LF counts as one line end, so "a\r\nb\rc" becomes "a\nb\nc". For a CR in last
            // place this reads the terminator, not past the text.
            if (bytes[i + 1] == '\n')
                i++;
        } else {
            clean += bytes[i];
        }
    }
    const char* start = clean.String();
    // Only LFs are skipped, so a blank before "<!--" keeps it in the script. The LF after "<!--"
    // stays.
    while (*start == '\n')
        start++;
    if (strncmp(start, "<!--", 4) == 0)
        start += 4;
    return ZString(start);
}

}  // namespace

void DocumentBuilder::AddBase(Tag* attributes)
{
    if (!mDocument->Lock())
        return;
    if (const char* href = AttributeText(attributes, kAttrHref))
        mDocument->SetBase(href);
    // HREF and TARGET are independent: a missing one leaves its earlier value. AddArea falls back
    // on this target.
    if (const char* target = AttributeText(attributes, kAttrTarget))
        mBaseTarget = target;
    mDocument->Unlock();
}

void DocumentBuilder::AddMeta(Tag* attributes)
{
    const char* equiv = AttributeText(attributes, kAttrHttpEquiv);
    const char* content = AttributeText(attributes, kAttrContent);
    if (!equiv || !content)
        return;
    if (strcasecmp(equiv, "refresh") == 0) {
        char* end = nullptr;
        long seconds = strtol(content, &end, 10);
        // Content that does not begin with a number sets neither the time nor the URL.
        if (end == content || !mDocument->Lock())
            return;
        mDocument->SetRefreshTime(int32(std::clamp<long>(seconds, 0, INT32_MAX)));
        // The URL starts after the first '=', so "5;url=a?b=c" gives 5 seconds and "a?b=c".
        // Without a '=' only the time is set.
        if (const char* equals = strchr(content, '='))
            mDocument->SetRefreshURL(equals + 1);
        mDocument->Unlock();
    } else if (strcasecmp(equiv, "pragma") == 0 && strcmp(content, "no-cache") == 0) {
        // An expiry time of now makes the resource out of date at once.
        if (UResourceImp* resource = mDocument->GetResource())
            resource->SetExpires(long(real_time_clock()));
    }
}

void DocumentBuilder::AddBody(Tag* attributes)
{
    if (mBodySeen)
        return;
    // Set before the lock is tried, so a later BODY is ignored even if this one could not be
    // applied.
    mBodySeen = true;
    const char* background = nullptr;
    // The order matches both kColorCodes and the arguments of AddBackground, so the three must
    // change together, along with the loop's count of 5.
    int32 colors[] = {kBodyText, kBodyBackground, kBodyLink, kBodyVisited, kBodyActive};
    static constexpr int32 kColorCodes[] = {kAttrText, kAttrBgColor, kAttrLink, kAttrVLink, kAttrALink};
    const char* onLoad = nullptr;
    const char* onUnload = nullptr;
    // -1 means not given, since 0 is a valid margin.
    int32 marginWidth = -1;
    int32 marginHeight = -1;
    for (Tag* tag = attributes; tag; tag = tag->Next()) {
        for (int32 i = 0; i < 5; i++) {
            // A colour that is not numeric keeps the default.
            if (tag->Code() == kColorCodes[i] && tag->IsNumeric())
                colors[i] = tag->Value();
        }
        if (tag->Code() == kAttrBackground)
            background = tag->String();
        else if (tag->Code() == kAttrOnLoad)
            onLoad = tag->String();
        else if (tag->Code() == kAttrOnUnload)
            onUnload = tag->String();
        else if (tag->Code() == kAttrMarginWidth)
            marginWidth = tag->Value();
        else if (tag->Code() == kAttrMarginHeight)
            marginHeight = tag->Value();
    }
    if (!mDocument->LockDocAndWindow())
        return;
    mDocument->AddBackground(background, colors[0], colors[1], colors[2], colors[3], colors[4]);
    if (onLoad && *onLoad)
        mDocument->AddScript(onLoad, kAttrOnLoad);
    if (onUnload && *onUnload)
        mDocument->AddScript(onUnload, kAttrOnUnload);
    if (marginWidth >= 0)
        mDocument->SetMarginWidth(float(marginWidth));
    if (marginHeight >= 0)
        mDocument->SetMarginHeight(float(marginHeight));
    mDocument->UnlockDocAndWindow();
}

void DocumentBuilder::AddBackgroundSound(Tag* attributes)
{
    if (!GetBoolPreference("PlaySounds", true) || !mDocument->Lock())
        return;
    Tag* loop = FindAttribute(attributes, kAttrLoop);
    // A missing LOOP or a value of 0 passes false; other values, negative ones included, pass
    // true.
    mDocument->AddBackgroundSound(AttributeText(attributes, kAttrSrc), loop && loop->Value() != 0);
    mDocument->Unlock();
}

// A searchable index: a rule, its texts and a form of one text field between rules.
void DocumentBuilder::AddIndex()
{
    // The steps below take the locks they need, so only the last one locks here. With no
    // attributes the form uses GET and the input is a text field. Both service texts must be
    // non-null for strlen.
    AddRule(nullptr);
    const char* index = mServices.searchableIndexText;
    AddTextGlyph(index, int32(strlen(index)));
    AddNewLine(nullptr);
    BlankLine();
    OpenForm(nullptr);
    const char* keywords = mServices.searchableKeywordsText;
    AddTextGlyph(keywords, int32(strlen(keywords)));
    AddInput(nullptr);
    CloseForm();
    AddRule(nullptr);
    if (mDocument->Lock()) {
        mDocument->SetIsIndex(true);
        mDocument->Unlock();
    }
}

void DocumentBuilder::OpenScript()
{
    // A second start tag inside a script keeps the text gathered so far.
    if (mInScript)
        return;
    mInScript = true;
    mScriptText = "";
}

void DocumentBuilder::CloseScript()
{
    mInScript = false;
    if (mScriptText.IsEmpty() || !mDocument->LockDocAndWindow())
        return;
    // Page scripts pass -1 where AddBody passes the event's attribute code.
    mDocument->AddScript(CleanScript(mScriptText).String(), -1);
    mDocument->UnlockDocAndWindow();
}
