/*
 * Scans text in place: the results point into the caller's own string, and only NextField writes
 * to it.
 */
#include "net/CookieText.h"

#include <cstring>
#include <strings.h>

const char* SkipChars(const char* text, const char* set)
{
    return text + strspn(text, set);
}

const char* SkipStr(const char* text, const char* word, WordCase caseSensitive)
{
    const size_t length = strlen(word);
    const int differs = caseSensitive == WordCase::CaseSensitive ? strncmp(text, word, length)
                                                                  : strncasecmp(text, word, length);
    return differs == 0 ? text + length : nullptr;
}

char* NextField(char* text)
{
    char* blank = strchr(text, ' ');
    if (blank == nullptr)
        return nullptr;
    *blank = '\0';
    // Two blanks in a row give an empty field, since just one is consumed.
    return blank + 1;
}
