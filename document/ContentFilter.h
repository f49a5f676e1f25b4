#pragma once
// The content filter's rules for one page, as the builder asks them: whether a start tag is
// to be dropped. A rule may also take attributes out of the tag's chain.

#include "html/Tag.h"
#include "zel/support/SupportDefs.h"

class ContentFilter {
public:
    virtual ~ContentFilter() = default;

    virtual bool ShouldFilterTag(int16 code, Tag** attributes) = 0;
};
