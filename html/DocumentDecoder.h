#pragma once
// A document's encoding and the conversion of its text to UTF-8. In a Japanese document
// the first run of text that tells Shift-JIS, EUC and JIS apart decides the encoding once,
// and the builder is told.

#include <string>

#include "html/BuilderInterface.h"
#include "html/TagText.h"

class DocumentDecoder : public TextConverter {
public:
    // The builder is not owned.
    explicit DocumentDecoder(BuilderInterface* builder);

    uint32 Encoding() const { return mEncoding; }
    // Also passed on to the builder.
    void SetEncoding(uint32 encoding);

    // Converts the next piece of the document's running text, whose JIS shift state goes
    // on from the piece before; returns the bytes read, which leave out a character cut off
    // at the end.
    int32 ConvertRunningText(const char* text, int32 length, std::string& out);
    // Converts a text of its own (an attribute value, the text of a tag).
    void ConvertTextToUTF8(const char* text, int32 length, ZString& out) override;

private:
    uint32 Resolve(const char* text, int32 length);

    BuilderInterface* mBuilder;
    uint32 mEncoding;
    int32 mRunningState = 0;
};
