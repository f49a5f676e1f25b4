#pragma once
// The text between '<' and '>' of a tag, as the tokenizer collects it. It is in the
// document's encoding, except for character references, which the tokenizer has already
// decoded: each is kept as kReferenceMark followed by the character's UTF-8 bytes. A
// marked character is never taken for markup (a quote, '=' or white space) and is never
// converted again from the document's encoding. The mark cannot come from the input,
// since the tokenizer drops that control byte.

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

// Converts text in the document's encoding to UTF-8, appending to out.
class TextConverter {
public:
    virtual ~TextConverter() = default;
    virtual void ConvertTextToUTF8(const char* text, int32 length, ZString& out) = 0;
};

inline constexpr char kReferenceMark = '\x01';
inline constexpr int32 kMarkedReferenceMax = 5;

// Writes the mark and the UTF-8 form of a character code into out; returns the number of
// bytes written. A code that is no character (0, a surrogate, beyond U+10FFFF) becomes
// U+FFFD.
int32 MarkReference(uint32 code, char out[kMarkedReferenceMax]);

// The number of bytes of the marked character at text (1 for a lone mark), looking at no
// more than `available` bytes and stopping at the first byte that cannot continue it.
int32 MarkedReferenceLength(const char* text, int32 available);

// Removes the marks of a NUL-terminated text in place, leaving the UTF-8 bytes.
char* RemoveReferenceMarks(char* text);

// Appends tag text to out as UTF-8: unmarked runs through the converter, marked characters
// as they are.
void ConvertTagText(const char* text, int32 length, TextConverter& converter, ZString& out);
