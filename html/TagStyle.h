#pragma once
// The style and margin change each style tag makes: what the builder merges into the
// current style at a start tag (and pops at the closing tag), and how far it indents.

#include "html/Style.h"
#include "zel/support/SupportDefs.h"

struct TagStyle {
    uint16 tag;
    Style style;
    bool margin;    // the tag moves the left margin by `indent` steps
    uint16 indent;
    bool keep;      // the margin stays until the closing tag, not only until the next break
    bool noStyle;   // the tag changes the margin only
};

// The row of the code's tag (a closing tag's negated code finds the same row); tags
// without a row of their own share the first row, which sets size 3.
const TagStyle& FindTagStyle(int32 code);
