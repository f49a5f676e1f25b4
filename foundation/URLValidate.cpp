#include "foundation/URLValidate.h"

#include "foundation/HostNameResolver.h"
#include "foundation/StringUtils.h"
#include "foundation/URLParser.h"

namespace {

bool HasScheme(const ZString& url)
{
    ZString schemeText;
    return url.FindFirst("://") >= 0 || URLParser::ParseScheme(url.String(), schemeText) >= kKiravoScheme;
}

// "http:" typed without its slashes parses as no scheme at all, so it is caught here.
bool IsHTTPWithoutSlashes(const ZString& url)
{
    return url.IStartsWith("http:") && !url.IStartsWith("http://");
}

// The port part of a typed word starts at its first ':', unless that opens the word.
int32 PortStart(const ZString& word)
{
    int32 colon = word.FindFirst(':');
    return colon > 0 ? colon : word.Length();
}

// Only the name is looked up: "intranet:8080" names the host "intranet".
bool IsLocalHostName(const ZString& word)
{
    HostNameResolver* resolver = HostNameResolver::Installed();
    return resolver && resolver->Resolves(ZString(word.String(), PortStart(word)).String());
}

// "name" or "name:port" becomes "http://www.name.com" with the port kept.
void CompleteAsCommercialHost(ZString& url)
{
    ZString port;
    url.MoveInto(port, PortStart(url), url.Length());
    url.Prepend("http://www.");
    url << ".com" << port;
}

}  // namespace

bool ValidateURL(ZString& url)
{
    if (url.IsEmpty())
        return false;
    if (IsHTTPWithoutSlashes(url)) {
        url.Remove(0, 5);
        url.Prepend("http://");
        return true;
    }
    if (HasScheme(url))
        return true;
    if (url.StartsWith("ftp.")) {
        url.Prepend("ftp://");
        return true;
    }
    ZString trimmed(url);
    CropLeadingSpace(trimmed);
    CropTrailingSpace(trimmed);
    if (trimmed.IsEmpty())
        return false;
    url.Adopt(trimmed);
    if (url.FindFirst('.') < 0 && url.FindFirst('/') < 0 && !IsLocalHostName(url))
        CompleteAsCommercialHost(url);
    else
        url.Prepend("http://");
    return true;
}
