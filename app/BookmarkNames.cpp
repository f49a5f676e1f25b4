#include "app/BookmarkNames.h"

#include <string>

#include "foundation/FolderFileNames.h"

namespace {

std::string WithoutControlBytes(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; p++) {
        unsigned char byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte != 0x7f)
            out += char(byte);
    }
    return out;
}

}  // namespace

ZString CutAtCharacter(const char* text, int32 bytes)
{
    std::string whole(text ? text : "");
    if (int32(whole.size()) <= bytes)
        return ZString(whole.c_str());
    size_t end = size_t(bytes);
    // Step back over continuation bytes to the start of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(whole[end]) & 0xC0) == 0x80)
        end--;
    return ZString(whole.substr(0, end).c_str());
}

ZString BookmarkTitle(const char* url, const char* title)
{
    std::string shown = WithoutControlBytes(title);
    if (shown.empty())
        shown = WithoutControlBytes(url);
    return CutAtCharacter(shown.c_str(), kBookmarkTitleBytes);
}

ZString BookmarkFileName(const char* shownTitle)
{
    ZString cleaned = CleanRecordName(shownTitle);
    ZString cut = CutAtCharacter(cleaned.String(), kBookmarkNameBytes);
    // A cut can leave "." or ".." of a longer name; those never name a record.
    return CleanRecordName(cut.String());
}
