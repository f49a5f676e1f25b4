#pragma once
// The content filter's rules for one page: copies of the rules whose site matches the
// page's host, and per tag code whether any of them can apply. The builder owns it.

#include "document/ContentFilter.h"
#include "foundation/LinkedList.h"
#include "html/HTMLTags.h"

class AdFilter;

class AdFilterList : public CLinkedList, public ContentFilter {
public:
    // Takes the copy; its tag decides which tags are flagged.
    void AddRule(AdFilter* rule);
    bool MayApply(int16 code) const;
    // True when the tag is to be dropped; DELETE ATTR rules take attributes out of the
    // chain (moving its head when they take the first).
    bool ShouldFilterTag(int16 code, Tag** attributes) override;

private:
    bool Applies(const AdFilter* rule, const char* tagName, Tag* attribute) const;

    bool mFlags[kTagCount + 1] = {};
};
