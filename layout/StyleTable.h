#pragma once
// Glyphs share their styles. A page has thousands of glyphs and a handful of styles, so a
// glyph points at one immutable record of its document's table instead of carrying a copy;
// changing a glyph's style points it at another record. The record also holds what every
// glyph of a page has in common, its document and, for text, the document's text pool, so
// that a glyph needs one pointer for all three.
//
// Each document owns its table, filled and read under the document's lock like its glyphs.
// Glyphs made without a document share one table of the process, which locks itself.

#include <unordered_set>

#include "html/Style.h"

class CBucket;
class LayoutDocument;

struct SharedStyle {
    Style style;
    LayoutDocument* document = nullptr;
    CBucket* pool = nullptr;
};

class StyleTable {
public:
    explicit StyleTable(LayoutDocument* document);
    StyleTable(const StyleTable&) = delete;
    StyleTable& operator=(const StyleTable&) = delete;

    // The record of the document (null for none) with an equal style and the same pool, made
    // when there is none yet; never null, and valid as long as the document.
    static const SharedStyle* Find(LayoutDocument* document, const Style& style, CBucket* pool);
    // The default style without a pool: what every glyph starts with.
    static const SharedStyle* Default(LayoutDocument* document);

    int32 CountRecords() const { return int32(mRecords.size()); }

private:
    struct Hash {
        size_t operator()(const SharedStyle& record) const;
    };
    struct Equal {
        bool operator()(const SharedStyle& a, const SharedStyle& b) const
        {
            return a.pool == b.pool && a.style == b.style;
        }
    };

    static StyleTable& Documentless();
    const SharedStyle* Intern(const Style& style, CBucket* pool);

    LayoutDocument* mDocument;
    // Records never move once made: a set's nodes keep their addresses when it grows.
    std::unordered_set<SharedStyle, Hash, Equal> mRecords;
    const SharedStyle* mDefault;
};
