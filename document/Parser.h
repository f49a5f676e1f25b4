#pragma once
// The HTML parser of a document: a consumer looper that the resource's data reach as they
// arrive, and that tokenizes them into the document's builder on its own thread.
//
// The document gives it its encoding, attribute options and, for plain text, IgnoreTags
// before SetResourceImp starts it; called later, these wait for the parser's current pass.

#include <memory>

#include "html/BuilderInterface.h"
#include "html/Tokenizer.h"
#include "foundation/Consumer.h"

class Parser : public Consumer {
public:
    // Owns the builder.
    explicit Parser(BuilderInterface* builder);
    ~Parser() override;

    void SetEncoding(uint32 encoding);
    void SetAttributeOptions(AttributeOptions options);
    void IgnoreTags();

    // Tokenizes the block; always takes all of it (at most 2^31-1 bytes at a time).
    int32 Write(uint8* bytes, long n) override;
    // Text a script writes through the document; it is read before the document's next
    // byte. Called on the parser's thread, from a script its builder runs.
    status_t ReentrantWrite(const uint8* bytes, int32 length);
    // For a parser without a resource (a document a script reopened): the text is
    // tokenized at once. Finish ends its tokenizing and finalizes the builder.
    status_t WriteNow(const uint8* bytes, int32 length);
    void Finish();
    // False while data may still come; otherwise finishes the tokenizing once.
    bool Complete() override;
    // At the end: finishes, finalizes the builder and stops listening.
    void SetComplete(bool complete) override;

    BuilderInterface* Builder() const { return mBuilder.get(); }
    // Whether the text being read now was written by a script.
    bool ReadingWrittenText() const { return mTokenizer.TakingWritten(); }

private:
    std::unique_ptr<BuilderInterface> mBuilder;
    Tokenizer mTokenizer;
    bool mFinished = false;
    bool mFinalized = false;
};
