#include "foundation/URLParser.h"

#include <cctype>
#include <cstring>

#include "foundation/StringUtils.h"
#include "foundation/URLPath.h"

namespace {

// Through its colon; a longer one is no scheme at all.
constexpr int32 kMaxSchemeLength = 16;
constexpr int32 kMaxPort = 65535;

struct KnownScheme {
    const char* text;
    int32 number;
};

// Tested in this order once "http:" and "https:" are out of the way.
constexpr KnownScheme kKnownSchemes[] = {
    {"file:", kFileScheme},     {"ftp:", kFTPScheme},         {"news:", kNewsScheme},
    {"nntp:", kNNTPScheme},     {"mailto:", kMailtoScheme},   {"telnet:", kTelnetScheme},
    {"gopher:", kGopherScheme}, {"javascript:", kJavaScriptScheme}, {"rlogin:", kRloginScheme},
    {"tn3270:", kTN3270Scheme}, {"wais:", kWAISScheme},       {"kiravo:", kKiravoScheme},
};

int32 DefaultPort(int32 scheme)
{
    switch (scheme) {
    case kFileScheme:
    case kFTPScheme:
        return 21;
    case kHTTPScheme:
        return 80;
    case kHTTPSScheme:
        return 443;
    default:
        return 0;
    }
}

bool IsSchemeChar(char c)
{
    return isalnum(uint8(c)) || strchr("+-.@:", c) != nullptr;
}

bool AllSchemeChars(const char* from, const char* to)
{
    if (from == to)
        return false;
    for (; from < to; ++from) {
        if (!IsSchemeChar(*from))
            return false;
    }
    return true;
}

// A port of decimal digits only, within the range of ports; -1 otherwise.
int32 ReadPort(const char* text)
{
    if (*text == '\0')
        return -1;
    int32 port = 0;
    for (; *text; ++text) {
        if (!isdigit(uint8(*text)))
            return -1;
        port = port * 10 + (*text - '0');
        if (port > kMaxPort)
            return -1;
    }
    return port;
}

// The net location runs to the path's '/' or, when there is no path, to the query's '?'.
int32 NetLocationEnd(const ZString& text, int32 from)
{
    for (int32 i = from; i < text.Length(); ++i) {
        if (text[i] == '/' || text[i] == '?')
            return i;
    }
    return text.Length();
}

}  // namespace

void URLParser::Reset()
{
    *this = URLParser();
}

void URLParser::SetURL(const char* url)
{
    if (!url)
        return;
    ZString text(url);
    CropLeadingSpace(text);
    CropTrailingSpace(text);
    if (text.IsEmpty())
        return;
    Reset();
    int32 hash = text.FindFirst('#');
    if (hash >= 0) {
        text.CopyInto(mFragment, hash + 1, text.Length());
        text.Truncate(hash);
    }
    mScheme = ParseScheme(text.String(), mSchemeText);
    int32 pathStart = mSchemeText.Length();
    if (text[pathStart] == '/' && text[pathStart + 1] == '/') {
        int32 end = NetLocationEnd(text, pathStart + 2);
        text.CopyInto(mNetLocation, pathStart + 2, end - pathStart - 2);
        ParseNetLocation();
        pathStart = end;
    }
    SplitPathParts(text, pathStart);
}

void URLParser::SplitPathParts(const ZString& text, int32 pathStart)
{
    int32 end = text.Length();
    int32 question = text.FindFirst('?', pathStart);
    if (question >= 0) {
        text.CopyInto(mQuery, question + 1, end - question - 1);
        end = question;
    }
    int32 semicolon = text.FindFirst(';', pathStart);
    if (semicolon >= 0 && semicolon < end) {
        text.CopyInto(mParams, semicolon + 1, end - semicolon - 1);
        end = semicolon;
    }
    text.CopyInto(mPath, pathStart, end - pathStart);
}

int32 URLParser::ParseScheme(const char* url, ZString& schemeText)
{
    schemeText = "";
    const char* colon = url ? strchr(url, ':') : nullptr;
    if (!colon)
        return kNoScheme;
    int32 length = int32(colon - url) + 1;
    if (length > kMaxSchemeLength)
        return kNoScheme;
    schemeText.SetTo(url, length);
    schemeText.ToLower();
    if (schemeText == "http:" || schemeText == "https:") {
        if (strncmp(colon + 1, "//", 2) != 0)
            return kNoScheme;
        return schemeText == "https:" ? kHTTPSScheme : kHTTPScheme;
    }
    for (const KnownScheme& known : kKnownSchemes) {
        if (schemeText == known.text)
            return known.number;
    }
    if (!AllSchemeChars(url, colon)) {
        schemeText = "";
        return kNoScheme;
    }
    return kOtherScheme;
}

void URLParser::ParseNetLocation()
{
    if (mNetLocation.IsEmpty())
        return;
    mPort = DefaultPort(mScheme);
    mUser = "";
    mPassword = "";
    ZString host(mNetLocation);
    int32 at = host.FindFirst('@');
    if (at >= 0) {
        host.MoveInto(mUser, 0, at);
        host.Remove(0, 1);
        int32 colon = mUser.FindFirst(':');
        if (colon >= 0) {
            mUser.CopyInto(mPassword, colon + 1, mUser.Length());
            mUser.Truncate(colon);
        }
    }
    int32 colon = host.FindFirst(':');
    if (colon >= 0) {
        int32 port = ReadPort(host.String() + colon + 1);
        if (port >= 0)
            mPort = port;
        host.Truncate(colon);
    }
    mHostName.Adopt(host);
}

void URLParser::SetHostName(const char* host)
{
    mHostName = host;
    mNetLocation = host;
}

int32 URLParser::GuessScheme() const
{
    if (mScheme != kNoScheme)
        return mScheme;
    return mNetLocation.IStartsWith("ftp.") ? kFTPScheme : kHTTPScheme;
}

const char* URLParser::BasePath()
{
    if (!mBasePathValid) {
        mPath.CopyInto(mBasePath, 0, mPath.FindLast('/') + 1);
        mBasePathValid = true;
    }
    return mBasePath.String();
}

void URLParser::WriteURL(ZString& out, URLWriteMode mode) const
{
    bool full = mode == URLWriteMode::Full;
    out = "";
    if (full) {
        out << mSchemeText;
        if (!mNetLocation.IsEmpty())
            out << "//" << mNetLocation;
        else if (mScheme == kFileScheme)
            out << "//";
    }
    if (!mNetLocation.IsEmpty() && mPath[0] != '/')
        out << '/';
    out << mPath;
    if (!mParams.IsEmpty())
        out << ';' << mParams;
    if (!mQuery.IsEmpty())
        out << '?' << mQuery;
    if (full && !mFragment.IsEmpty())
        out << '#' << mFragment;
}

void URLParser::BuildURL(ZString& out, URLParser& base)
{
    if (mScheme == kNoScheme) {
        mScheme = base.mScheme;
        mSchemeText = base.mSchemeText;
        if (!mNetLocation.IsEmpty()) {
            ParseNetLocation();  // the port default comes with the scheme
        } else {
            TakeNetLocationFrom(base);
            if (mPath.IsEmpty()) {
                mPath = base.mPath;
                mBasePathValid = false;
                if (mParams.IsEmpty())
                    mParams = base.mParams;
                if (mQuery.IsEmpty())
                    mQuery = base.mQuery;
            } else if (mPath[0] != '/') {
                AppendBasePath(base.BasePath());
            }
        }
    }
    WriteURL(out, URLWriteMode::Full);
}

void URLParser::TakeNetLocationFrom(const URLParser& base)
{
    mNetLocation = base.mNetLocation;
    mHostName = base.mHostName;
    mPort = base.mPort;
    mUser = base.mUser;
    mPassword = base.mPassword;
}

void URLParser::AppendBasePath(const char* base)
{
    mPath = JoinURLPath(base, mPath.String());
    mBasePathValid = false;
}

void URLParser::BuildAURL(ZString& out, const char* base, const char* relative)
{
    if (!base || *base == '\0') {
        out = relative;
        return;
    }
    if (!relative || *relative == '\0') {
        out = base;
        return;
    }
    URLParser baseParser;
    baseParser.SetURL(base);
    URLParser parser;
    parser.SetURL(relative);
    parser.BuildURL(out, baseParser);
}
