/*
 * Builds the text of a failed transfer from a template, a host or path and an optional reason, and
 * sorts content types by comparing them with the installed list. Both halves fetch the services
 * afresh on each call, so a missing hook just yields empty text or no match. The sniffing rule is
 * made from the two other type tests.
 */
#include "net/NetErrors.h"

#include <cstring>
#include <string>

#include "foundation/URLParser.h"
#include "net/NetServices.h"

namespace {

// Codes without a wording of their own, such as kNetSendFailed or kNetReplyTooLong, share the
// Generic template.
NetErrorKind KindOf(NetResult code)
{
    switch (code) {
        case kNetFileNotFound:
            return NetErrorKind::FileNotFound;
        case kNetNotAuthorized:
            return NetErrorKind::Unauthorized;
        case kNetRefused:
            return NetErrorKind::Refused;
        case kNetTimeout:
            return NetErrorKind::Timeout;
        case kNetHostNotFound:
            return NetErrorKind::UnknownHost;
        default:
            return NetErrorKind::Generic;
    }
}

// Fills the template's first "%s" with the argument; any other '%' is taken literally, so a
// text from outside can never act as a format.
ZString Fill(const char* pattern, const char* argument)
{
    std::string text(pattern);
    // A template without "%s" comes back unchanged and the argument is dropped.
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return ZString(text.c_str());
}

}  // namespace

ZString CreateErrorMessage(NetResult code, const URLParser& url, const char* reason)
{
    NetServices services = GetNetServices();
    const char* pattern = services.errorTemplate ? services.errorTemplate(KindOf(code)) : nullptr;
    const char* argument = code == kNetFileNotFound ? url.Path() : url.HostName();
    ZString text = Fill(pattern ? pattern : "", argument ? argument : "");
    if ((!reason || !*reason) && code == kNetReplyTooLong)
        reason = "its reply has a line or a header too long to read";
    if (reason && *reason) {
        // With no template the text is still empty here, and the message is the parenthesised
        // reason alone, without a leading space.
        if (!text.IsEmpty())
            text << " ";
        text << "(" << reason << ")";
    }
    return text;
}

bool IsPluginType(const char* type)
{
    return type && strstr(type, "application/x-shockwave-flash") != nullptr;
}

bool CanHandleFile(const char* type)
{
    if (!type)
        return false;
    if (IsPluginType(type))
        return true;
    NetServices services = GetNetServices();
    if (!services.canHandleType)
        return false;
    // The list carries no count: the first null or empty entry ends the scan, so an empty entry
    // hides those after it.
    for (int32 index = 0;; index++) {
        const char* handled = services.canHandleType(index);
        if (!handled || !*handled)
            return false;
        if (strcmp(handled, type) == 0)
            return true;
    }
}

bool ShouldSniffType(const char* type)
{
    if (!type || !*type)
        return true;
    if (strstr(type, "application/x-scode-UPkg"))
        return true;
    // CanHandleFile also accepts plug-in types, so they have to be taken out again here.
    return CanHandleFile(type) && !IsPluginType(type);
}
