#include "html/ReferenceCollector.h"

#include "html/CharacterReferences.h"

namespace {

constexpr uint32 kQuote = '"';

}  // namespace

void ReferenceCollector::Begin()
{
    mActive = true;
    mLength = 0;
    mText[0] = '\0';
}

ReferenceCollector::Outcome ReferenceCollector::Take(char c, uint32 encoding, InDoubleQuotes quotes)
{
    bool ended = c == ';';
    if (!ended) {
        mText[mLength++] = c;
        mText[mLength] = '\0';
    }
    return Resolve(c, ended, encoding, quotes);
}

// The text is looked up after every byte. A text that fails may have been a reference
// without its last character ("&ltb" is '<' and 'b'), which then goes on as a byte.
ReferenceCollector::Outcome ReferenceCollector::Resolve(char c, bool ended, uint32 encoding,
    InDoubleQuotes quotes)
{
    ReferenceLookup lookup = AmpersandCharacter(mText, encoding);
    if (!lookup.fail && !ended && mLength < kMaxCollected)
        return {};
    if (lookup.fail && mLength > 0 && quotes == InDoubleQuotes::No) {
        char last = mText[mLength - 1];
        mText[mLength - 1] = '\0';
        lookup.code = AmpersandCharacter(mText, encoding).code;
        if (!lookup.code)
            mText[mLength - 1] = last;
    }
    if (quotes == InDoubleQuotes::Yes && lookup.code == kQuote)
        lookup = {0, true};
    Outcome outcome;
    if (lookup.code) {
        mActive = false;
        outcome.kind = Kind::Character;
        outcome.code = lookup.code;
        outcome.goOn = lookup.fail;
        // A numeric reference cut short by another character leaves a ';' after that
        // character alone.
        outcome.semicolonFollows = !(lookup.fail && mText[0] == '#' && !IsReferenceDigit(mText, c));
        return outcome;
    }
    if (!lookup.fail && ended)
        return {};
    mActive = false;
    outcome.kind = Kind::GiveBack;
    outcome.goOn = true;
    outcome.giveBack = ended ? mLength : mLength - 1;
    return outcome;
}

ReferenceCollector::Outcome ReferenceCollector::Finish(uint32 encoding, InDoubleQuotes quotes)
{
    mActive = false;
    uint32 code = AmpersandCharacter(mText, encoding).code;
    Outcome outcome;
    if (code && !(quotes == InDoubleQuotes::Yes && code == kQuote)) {
        outcome.kind = Kind::Character;
        outcome.code = code;
        return outcome;
    }
    outcome.kind = Kind::GiveBack;
    outcome.giveBack = mLength;
    return outcome;
}
