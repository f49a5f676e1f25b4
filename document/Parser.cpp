/*
 * Feeds incoming bytes to a tokenizer that drives the builder, and ends both in order: tokenizer
 * first, then builder. mFinished records that tokenizing has ended and mFinalized that the
 * builder's finalizing has begun, so the ending paths do not finalize it twice.
 */
#include "document/Parser.h"

#include <algorithm>
#include <climits>

// The tokenizer keeps company with a raw pointer to the builder; mBuilder is declared first, so it
// is destroyed after the tokenizer.
Parser::Parser(BuilderInterface* builder) : mBuilder(builder), mTokenizer(builder) {}

Parser::~Parser() = default;

void Parser::SetEncoding(uint32 encoding)
{
    // If the lock cannot be had, the setting is dropped without notice.
    if (!Lock())
        return;
    mTokenizer.SetEncoding(encoding);
    Unlock();
}

void Parser::SetAttributeOptions(AttributeOptions options)
{
    if (!Lock())
        return;
    mTokenizer.SetAttributeOptions(options);
    Unlock();
}

void Parser::IgnoreTags()
{
    if (!Lock())
        return;
    mTokenizer.IgnoreTags();
    Unlock();
}

int32 Parser::Write(uint8* bytes, long n)
{
    int32 length = int32(std::clamp<long>(n, 0, INT32_MAX));
    mTokenizer.Write(bytes, length);
    return length;
}

status_t Parser::ReentrantWrite(const uint8* bytes, int32 length)
{
    return mTokenizer.ReentrantWrite(bytes, length);
}

status_t Parser::WriteNow(const uint8* bytes, int32 length)
{
    status_t status = mTokenizer.ReentrantWrite(bytes, length);
    // Text is taken at once only if it was accepted; on failure the status goes back to the
    // caller.
    if (status == Z_OK)
        mTokenizer.TakeWritten();
    return status;
}

void Parser::Finish()
{
    if (mFinalized)
        return;
    // Both flags are set before the calls, so a nested Finish returns at once.
    mFinished = true;
    mFinalized = true;
    mTokenizer.Finish();
    mBuilder->Finalize();
}

bool Parser::Complete()
{
    if (!Consumer::Complete())
        return false;
    if (!mFinished) {
        mFinished = true;
        mTokenizer.Finish();
    }
    return true;
}

void Parser::SetComplete(bool complete)
{
    Consumer::SetComplete(complete);
    if (!complete || mFinalized)
        return;
    Complete();
    mFinalized = true;
    mBuilder->Finalize();
    Kill();
}
