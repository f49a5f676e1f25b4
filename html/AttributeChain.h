#pragma once
// Splitting a start tag's text into attributes and typing their values, so that the
// builder and the glyphs never parse attribute text themselves.

#include "html/Tag.h"
#include "html/TagText.h"

// The preferences that decide whether page colours are taken.
struct AttributeOptions {
    bool useBGColors = true;  // "UseBGColors": BGCOLOR
    bool useFGColors = true;  // "UseFGColors": COLOR and TEXT
};

// Splits off the next attribute of NUL-terminated tag text, which it modifies in place.
// Returns where to continue, or null when no attribute is left. Sets the attribute code (0
// for an unknown name) and the value (null when the attribute has no '='). A value quoted
// with '"', '\'' or '[' runs to the matching '"', '\'' or ']' (or the end) and loses its
// line breaks; any other value runs to the next white space.
char* NextAttrStrs(char* text, int32* attribute, char** value);

// The attribute chain of a start tag's text, which it modifies in place; null when the
// tag has no attributes. The caller owns the chain.
Tag* BuildTag(char* tagText, int16 tagCode, TextConverter& converter, AttributeOptions options);
