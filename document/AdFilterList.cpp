/*
 * Decides for one page which start tags and attributes go. AddRule flags the tag codes a rule
 * could touch, so ShouldFilterTag can turn away an unflagged tag before any rule is compared; for
 * a flagged one it puts the attributes and rules through Applies.
 */
#include "document/AdFilterList.h"

#include <strings.h>

#include <cstring>

#include "document/AdFilter.h"
#include "document/DocumentServices.h"
#include "html/Tag.h"

namespace {

bool IsAny(const char* text)
{
    return !*text || strcmp(text, "*") == 0;
}

}  // namespace

void AdFilterList::AddRule(AdFilter* rule)
{
    Add(rule);
    if (IsAny(rule->TagName())) {
        for (bool& flag : mFlags)
            flag = true;
        return;
    }
    // A tag name without a code in range flags nothing, so such a rule alone never gets a tag
    // examined.
    int16 code = LookupTag(rule->TagName());
    if (code >= 0 && code <= kTagCount)
        mFlags[code] = true;
}

bool AdFilterList::MayApply(int16 code) const
{
    return code >= 0 && code <= kTagCount && mFlags[code];
}

bool AdFilterList::Applies(const AdFilter* rule, const char* tagName, Tag* attribute) const
{
    if (!IsAny(rule->TagName()) && strcasecmp(rule->TagName(), tagName) != 0)
        return false;
    if (!IsAny(rule->Attribute())) {
        // A rule that names an attribute cannot apply to a tag without one, since code 0 is
        // refused.
        int32 code = attribute ? attribute->Code() : 0;
        if (code <= 0 || code > kAttributeCount || strcasecmp(rule->Attribute(), gAttributes[code]) != 0)
            return false;
    }
    if (IsAny(rule->Filter()))
        return true;
    // A case-sensitive substring test: "/ads/" is found in "/img/ads/1.gif" but not in
    // "/ADS/1.gif".
    return attribute && !attribute->IsNumeric() && strstr(attribute->String(), rule->Filter());
}

// The rules are tried in order on each attribute in turn (once without one for a tag that
// has none): DELETE TAG drops the tag at once, DELETE ATTR takes the attribute out and the
// rules start again on the next.
bool AdFilterList::ShouldFilterTag(int16 code, Tag** attributes)
{
    // MayApply also bounds the code before it indexes gTags.
    if (!GetBoolPreference("FilterEnabled", false) || !MayApply(code))
        return false;
    const char* tagName = gTags[code];
    Tag* current = attributes ? *attributes : nullptr;
    bool once = current == nullptr;
    while (current || once) {
        once = false;
        // Read now, because the attribute may be deleted below.
        Tag* next = current ? current->Next() : nullptr;
        bool deleted = false;
        for (auto* rule = static_cast<AdFilter*>(First()); rule && !deleted; rule = rule->NextFilter()) {
            if (!Applies(rule, tagName, current))
                continue;
            if (strcmp(rule->Action(), kFilterDeleteTag) == 0)
                return true;
            if (current && strcmp(rule->Action(), kFilterDeleteAttr) == 0) {
                if (*attributes == current)
                    *attributes = next;
                delete current;
                deleted = true;
            }
        }
        current = next;
    }
    return false;
}
