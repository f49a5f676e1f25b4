#pragma once
// What the tokenizer hands on: tag codes with their attribute chains, runs of UTF-8 text
// and the document's encoding. The document builder implements it; the tokenizer knows
// nothing else of the builder.

#include "html/Style.h"
#include "html/Tag.h"
#include "zel/support/SupportDefs.h"

// Whether SetTagStyle pushes and merges a style or pops the one pushed last.
enum class StyleChange { Close, Open };

class BuilderInterface {
public:
    virtual ~BuilderInterface() = default;

    // A start tag (code above 0) or a closing tag (the negated code). attributes is null
    // or the address of the chain's head, which may itself be null; the builder may take
    // records out of the chain and copies what it keeps, since the tokenizer deletes what
    // is left after the call.
    virtual void AddTag(int16 code, Tag** attributes) = 0;
    virtual void AddText(const char* utf8, int32 length) = 0;
    // The document's encoding, set by the document or detected in a Japanese document.
    virtual void SetEncoding(uint32 encoding) = 0;
    virtual void SetTagStyle(const Style& style, StyleChange change) = 0;
    // The data have ended and every open element is to be closed.
    virtual void Finalize() = 0;
};
