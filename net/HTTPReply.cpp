/*
 * Turns the text of single reply lines into values the transfer can act on. A reply's first line
 * goes through the status parser; later lines are split into name and value, and selected values
 * then go to the length, challenge or list parsers. The helpers walk NUL-terminated text, and
 * those taking the pointer by reference leave it just after what they read, so calls can be
 * chained. A failed status line or challenge leaves the caller's output as it was.
 */
#include "net/HTTPReply.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* text)
{
    while (IsBlank(*text))
        text++;
    return text;
}

// Reads one to `maxDigits` decimal digits; false when there are none or too many.
bool ReadNumber(const char*& text, int32 maxDigits, int32& number)
{
    // The digit limit also prevents overflow: callers pass 3, so the number never exceeds 999. On
    // failure the pointer may already have moved.
    int32 digits = 0;
    number = 0;
    while (isdigit(uint8(*text))) {
        if (++digits > maxDigits)
            return false;
        number = number * 10 + (*text++ - '0');
    }
    return digits > 0;
}

bool ReadCode(const char* text, int32& code)
{
    const char* start = text;
    // ReadNumber refuses a fourth digit and the distance check refuses fewer than three, so both
    // "20" and "2000" fail.
    if (!ReadNumber(text, 3, code) || text - start != 3)
        return false;
    return *text == '\0' || IsBlank(*text);
}

// The value of a quoted string starting at the quote, with backslash escapes undone.
std::string ReadQuoted(const char*& text)
{
    std::string out;
    for (text++; *text && *text != '"'; text++) {
        // A backslash just before the terminator is kept as an ordinary character; stepping over
        // it would carry the loop past the end of the text.
        if (*text == '\\' && text[1])
            text++;
        out.push_back(*text);
    }
    if (*text == '"')
        text++;
    return out;
}

std::string ReadToken(const char*& text)
{
    std::string out;
    while (*text && *text != ',' && !IsBlank(*text))
        out.push_back(*text++);
    return out;
}

bool StartsWithWord(const char* text, const char* word)
{
    size_t length = strlen(word);
    // The character after the word is read only once the whole word has matched, so it lies within
    // the text. "Basically" does not count as "basic".
    return strncasecmp(text, word, length) == 0 && (text[length] == '\0' || IsBlank(text[length]));
}

// Looks for realm=... among the parameters that follow a challenge's scheme, up to the next
// challenge (a token followed by a blank and not by '=').
bool FindRealm(const char* text, ZString& realm)
{
    while (*text) {
        text = SkipBlanks(text);
        while (*text == ',' || IsBlank(*text))
            text++;
        const char* nameStart = text;
        while (*text && *text != '=' && *text != ',' && !IsBlank(*text))
            text++;
        std::string name(nameStart, size_t(text - nameStart));
        const char* afterName = SkipBlanks(text);
        // A name without '=' is the scheme of the next challenge. In Basic charset="UTF-8", Digest
        // realm="x" the search stops at Digest, so its realm is not taken for Basic's.
        if (*afterName != '=')
            return false;
        text = SkipBlanks(afterName + 1);
        std::string value = *text == '"' ? ReadQuoted(text) : ReadToken(text);
        if (strcasecmp(name.c_str(), "realm") == 0) {
            realm = value.c_str();
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseStatusLine(const char* line, StatusLine& status)
{
    StatusLine parsed;
    if (strncmp(line, "HTTP/", 5) == 0) {
        const char* text = line + 5;
        if (!ReadNumber(text, 3, parsed.major) || *text++ != '.' || !ReadNumber(text, 3, parsed.minor))
            return false;
        if (!IsBlank(*text))
            return false;
        if (!ReadCode(SkipBlanks(text), parsed.code))
            return false;
    } else if (strncmp(line, "HTTP ", 5) == 0) {
        if (!ReadCode(SkipBlanks(line + 5), parsed.code))
            return false;
    } else {
        return false;
    }
    // Three digits still allow "099". Refusing codes below 100 also keeps 0 free, which Response()
    // takes to mean a reply without a status line.
    if (parsed.code < 100)
        return false;
    status = parsed;
    return true;
}

void SplitHeaderLine(const char* line, ZString& name, ZString& value)
{
    const char* colon = strchr(line, ':');
    size_t nameLength = colon ? size_t(colon - line) : strlen(line);
    std::string lowered;
    // Lower case lets ApplyHeader compare names exactly, and stopping at white space makes
    // "Content-Length : 5" yield "content-length".
    for (size_t at = 0; at < nameLength && !isspace(uint8(line[at])); at++)
        lowered.push_back(char(tolower(uint8(line[at]))));
    name = lowered.c_str();
    if (!colon) {
        value = "";
        return;
    }
    const char* start = SkipBlanks(colon + 1);
    const char* end = start + strlen(start);
    while (end > start && IsBlank(end[-1]))
        end--;
    value = ZString(start, int32(end - start));
}

int64 ParseContentLength(const char* value)
{
    int64 length = 0;
    int32 digits = 0;
    for (; *value; value++) {
        // Eighteen digits stay below 10^18, which fits in int64, so the multiplication cannot
        // overflow. Leading zeros count towards the limit, and a sign, blank or comma gives -1.
        if (!isdigit(uint8(*value)) || ++digits > 18)
            return -1;
        length = length * 10 + (*value - '0');
    }
    return digits > 0 ? length : -1;
}

bool ParseBasicChallenge(const char* value, ZString& realm)
{
    const char* text = value;
    while (*text) {
        text = SkipBlanks(text);
        if (StartsWithWord(text, "basic"))
            return FindRealm(text + 5, realm);
        // Skip to the next challenge: past this scheme and its parameters.
        while (*text && *text != ',')
            text = *text == '"' ? (ReadQuoted(text), text) : text + 1;
        if (*text == ',')
            text++;
    }
    return false;
}

bool HasToken(const char* value, const char* word)
{
    size_t length = strlen(word);
    const char* text = value;
    while (*text) {
        text = SkipBlanks(text);
        const char* start = text;
        while (*text && *text != ',')
            text++;
        const char* end = text;
        while (end > start && IsBlank(end[-1]))
            end--;
        // Comparing lengths first makes the match exact: "closed" does not pass for "close".
        if (size_t(end - start) == length && strncasecmp(start, word, length) == 0)
            return true;
        if (*text == ',')
            text++;
    }
    return false;
}
