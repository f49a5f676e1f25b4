// What a page may load: a page from the network may not put local files or the program's
// own pages into its frames, images or background, nor lead there (or to script URLs) by a
// refresh. Local and built-in pages may.

#include "document/Document.h"

namespace {

bool IsLocalScheme(int32 scheme)
{
    return scheme == kFileScheme || scheme == kKiravoScheme;
}

int32 SchemeOf(const char* url)
{
    ZString scheme;
    return URLParser::ParseScheme(url ? url : "", scheme);
}

}  // namespace

bool Document::MayLoad(const char* url) const
{
    int32 base = mBase.Scheme();
    bool remotePage = base != kNoScheme && !IsLocalScheme(base);
    return !(remotePage && IsLocalScheme(SchemeOf(url)));
}

void Document::SetRefreshURL(const char* url)
{
    ResolveURL(mRefreshURL, url);
    if (SchemeOf(mRefreshURL.String()) == kJavaScriptScheme || !MayLoad(mRefreshURL.String())) {
        mRefreshURL = "";
        mRefreshDelay = -1;
        mRefreshStart = -1;
    }
}
