#pragma once
// The small text scanners that cookie values and the lines of the cookie file are read with.

// The first character of `text` that is not in `set`.
const char* SkipChars(const char* text, const char* set);

// The position just after `word` when `text` starts with it (letter case ignored unless
// CaseSensitive), else null.
enum class WordCase { Ignore, CaseSensitive };
const char* SkipStr(const char* text, const char* word, WordCase caseSensitive = WordCase::Ignore);

// Ends the field that starts at `text` at its first blank (writing a NUL there) and answers
// the field after that blank, or null when the field is the last.
char* NextField(char* text);
