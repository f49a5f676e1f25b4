/*
 * Maps the URL's scheme to a system URL type and launches the application preferred for that type,
 * passing the URL as a command-line argument. A scheme without a type is refused before the roster
 * is asked. The preferred application's signature is compared with this program's own first, so
 * that a URL is not handed straight back to the program that gave it away.
 */
#include "foundation/ExternalURLHandler.h"

#include <strings.h>

#include "foundation/URLParser.h"
#include "zel/app/AppDefs.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/storage/ZRoster.h"
#include "zel/storage/EntryRef.h"
#include "zel/storage/ZNode.h"

namespace {

// Signatures are MIME strings of at most this many bytes.
constexpr int32 kMaxSignatureLength = 127;
constexpr char kEmailType[] = "text/x-email";

const char* URLHandlerType(int32 scheme)
{
    switch (scheme) {
    case kFTPScheme:
        return Z_URL_FTP;
    case kNewsScheme:
        return Z_URL_NEWS;
    case kNNTPScheme:
        return Z_URL_NNTP;
    case kMailtoScheme:
        return Z_URL_MAILTO;
    case kTelnetScheme:
        return Z_URL_TELNET;
    case kGopherScheme:
        return Z_URL_GOPHER;
    case kRloginScheme:
        return Z_URL_RLOGIN;
    case kTN3270Scheme:
        return Z_URL_TN3270;
    case kWAISScheme:
        return Z_URL_WAIS;
    default:
        return nullptr;
    }
}

bool IsThisProgram(const char* signature)
{
    ZApplication* application = ZApplication::Current();
    return application && strcasecmp(signature, application->Signature()) == 0;
}

// Whether the type's preferred application exists and is another program than this one.
bool PrefersOtherApp(ZRoster* roster, const char* type)
{
    entry_ref app;
    if (roster->FindApp(type, &app) != Z_OK)
        return false;
    // One byte more than ReadAttr may fill, so a signature of 127 bytes leaves room for the
    // terminator.
    char signature[kMaxSignatureLength + 1];
    ZNode node(&app);
    ssize_t size = node.ReadAttr(kAppSignatureAttrName, Z_MIME_STRING_TYPE, 0, signature, kMaxSignatureLength);
    // An application whose signature is missing or unreadable counts as another program.
    if (size <= 0)
        return true;
    signature[size] = '\0';
    return !IsThisProgram(signature);
}

}  // namespace

bool LaunchExternalURLHandler(const ZString& url)
{
    URLParser parser;
    parser.SetURL(url.String());
    const char* type = URLHandlerType(parser.Scheme());
    if (!type)
        return false;
    ZMessage arguments(Z_ARGV_RECEIVED);
    // Stands in the program name's place, so the URL is argument 1 and argc is 2.
    arguments.AddString("argv", "app");
    arguments.AddString("argv", url);
    arguments.AddInt32("argc", 2);
    ZRoster* roster = ZRoster::Current();
    if (PrefersOtherApp(roster, type) && roster->Launch(type, &arguments) == Z_OK)
        return true;
    // Reached when no other application is preferred or its launch failed.
    return parser.Scheme() == kMailtoScheme && roster->Launch(kEmailType, &arguments) == Z_OK;
}
