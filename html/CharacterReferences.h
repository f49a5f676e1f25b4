#pragma once
// Character references: the characters collected after '&' in a document, looked up as a
// named reference of HTML 4.01 or as a numeric one.

#include "zel/support/SupportDefs.h"

struct ReferenceLookup {
    // The character's Unicode value; 0 while the text is incomplete or when it failed.
    uint32 code = 0;
    // The text cannot become a reference, however it goes on.
    bool fail = false;
};

// Named references must begin with a letter and be shorter than kReferenceNameLimit
// characters; a text that still begins some name is incomplete rather than failed.
inline constexpr int32 kReferenceNameLimit = 11;

// The text after '&' (NUL-terminated, without a closing ';'): numeric when it begins with
// '#', named otherwise. A numeric value below 256 is a byte in the document's encoding.
ReferenceLookup AmpersandCharacter(const char* text, uint32 encoding);

// The text beginning with '#': at least two decimal digits ("#65"), or 'x' and hexadecimal
// digits ("#x41"). A value below 256 is read as one byte in the document's encoding (so
// "#150" is the en dash in a Windows Latin-1 document), falling back to the plain value
// when the encoding cannot convert that byte; larger values up to U+10FFFF are Unicode.
ReferenceLookup NumberedChar(const char* text, uint32 encoding);

// Whether the character can continue the digits of a numeric reference text.
bool IsReferenceDigit(const char* text, char c);
