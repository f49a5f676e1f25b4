// Any bytes through every URL entry point that takes outside text: parsing, resolution
// against a base, writing back, address completion, escaping and unescaping.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/URLEscape.h"
#include "foundation/URLParser.h"
#include "foundation/URLValidate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t split = text.find('\n');
    std::string base = split == std::string::npos ? "http://h.test/a/b/c.html?q" : text.substr(0, split);
    std::string relative = split == std::string::npos ? text : text.substr(split + 1);

    ZString out;
    URLParser::BuildAURL(out, base.c_str(), relative.c_str());
    URLParser parser;
    parser.SetURL(out.String());
    parser.WriteURL(out, URLWriteMode::PathOnly);
    if (parser.HostPort() < -1 || parser.HostPort() > 65535)
        abort();

    ZString typed(relative.c_str());
    ValidateURL(typed);
    ZString escaped(relative.c_str());
    EscapeURL(escaped);
    ZString cleaned;
    CleanName(escaped.String(), cleaned);
    if (cleaned != relative.c_str())
        abort();
    return 0;
}
