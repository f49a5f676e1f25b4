// Any bytes as a "set-cookie" value (from an http and an https page, with the request line
// built afterwards) and as the text of a cookie file. The request line must stay one line,
// and whatever the file text loads must write out and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/URLParser.h"
#include "net/Cookie.h"

namespace {

void SetFrom(const char* url, const char* value)
{
    URLParser parser;
    parser.SetURL(url);
    Cookie::Set(parser, value);
}

void CheckRequestLine(const char* url)
{
    URLParser parser;
    parser.SetURL(url);
    ZString header;
    Cookie::Add(parser, header);
    const char* text = header.String();
    const size_t length = strlen(text);
    if (length > 0 && (strcspn(text, "\r\n") != length - 2 || strcmp(text + length - 2, "\r\n") != 0))
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Cookie::DeleteAll();
    SetFrom("http://www.example.com/a/b.html", text.c_str());
    SetFrom("https://www.example.com/a/", text.c_str());
    CheckRequestLine("https://www.example.com/a/b");
    CheckRequestLine("http://example.com/");

    Cookie::DeleteAll();
    Cookie::ReadText(text.data(), text.size());
    const ZString once = Cookie::FileText();
    Cookie::DeleteAll();
    if (Cookie::ReadText(once.String(), size_t(once.Length())) != Z_OK)
        abort();
    if (Cookie::FileText() != once)
        abort();
    return 0;
}
