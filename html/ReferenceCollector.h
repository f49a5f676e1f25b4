#pragma once
// The characters after '&' while the tokenizer collects a character reference, one byte at
// a time, and what each byte makes of them: more to collect, a character, or text to give
// back because it was no reference.

#include "zel/support/SupportDefs.h"

// Inside a double-quoted attribute value a reference must be ended properly (URLs hold
// "&copy=" and the like), and "&quot;" stays as written, so that it cannot end the value.
enum class InDoubleQuotes { No, Yes };

class ReferenceCollector {
public:
    // Collecting stops once this many characters did not make a reference.
    static constexpr int32 kMaxCollected = 11;

    enum class Kind {
        Collecting,  // the byte was taken
        Character,   // `code` is the character referred to
        GiveBack,    // '&' and the first `giveBack` characters of Text() are plain text
    };

    struct Outcome {
        Kind kind = Kind::Collecting;
        uint32 code = 0;
        // The byte was not part of the reference and is to be taken as an ordinary byte.
        bool goOn = false;
        // A character ended: a ';' that follows at once belongs to it.
        bool semicolonFollows = false;
        int32 giveBack = 0;
    };

    void Begin();
    bool IsActive() const { return mActive; }
    Outcome Take(char c, uint32 encoding, InDoubleQuotes quotes);
    // The data ended while collecting.
    Outcome Finish(uint32 encoding, InDoubleQuotes quotes);
    const char* Text() const { return mText; }

private:
    Outcome Resolve(char c, bool ended, uint32 encoding, InDoubleQuotes quotes);

    bool mActive = false;
    int32 mLength = 0;
    char mText[kMaxCollected + 1] = {};
};
