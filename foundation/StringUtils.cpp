#include "foundation/StringUtils.h"

#include <cstdlib>
#include <cstring>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

char* SetStr(char* old, const char* text)
{
    char* copy = text ? strdup(text) : nullptr;
    free(old);
    return copy;
}

void CropTrailingSpace(ZString& string)
{
    int32 length = string.Length();
    while (length > 0 && IsSpace(string[length - 1]))
        --length;
    string.Truncate(length);
}

void CropLeadingSpace(ZString& string)
{
    int32 count = 0;
    while (count < string.Length() && IsSpace(string[count]))
        ++count;
    if (count > 0)
        string.Remove(0, count);
}
