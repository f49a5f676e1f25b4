#pragma once
// A URL split into its parts, with a numbered scheme; resolution of a relative URL against a
// base, and writing a URL back. Any byte string is accepted: parsing never fails, it only
// finds fewer parts.
//
// Parts of a parsed URL end up in protocol lines (the request line and Host header of HTTP,
// the commands of FTP). The parser keeps what it was given, so a writer of such a line must
// refuse text that holds a line break (IsProtocolLineSafe in URLEscape.h).

#include "zel/support/ZString.h"

// The numbers of the schemes, as ParseScheme answers them.
enum : int32 {
    kNoScheme = 0,  // a relative URL
    kOtherScheme = 1,
    kKiravoScheme = 2,  // the program's own pages, "kiravo:"
    kFileScheme = 3,
    kFTPScheme = 4,
    kHTTPScheme = 5,
    kHTTPSScheme = 6,
    kNewsScheme = 7,
    kNNTPScheme = 8,
    kMailtoScheme = 9,
    kTelnetScheme = 10,
    kGopherScheme = 11,
    kRloginScheme = 12,
    kTN3270Scheme = 13,
    kWAISScheme = 14,
    kJavaScriptScheme = 15,
};

enum class URLWriteMode { PathOnly, Full };

class URLParser {
public:
    URLParser() = default;

    void Reset();
    // Null, or a text that is empty once white space is cut from both ends, changes nothing.
    void SetURL(const char* url);

    // The scheme number; `schemeText` gets the scheme through its colon in lower case, or ""
    // when the URL has no scheme of a usable form.
    static int32 ParseScheme(const char* url, ZString& schemeText);
    // Splits the net location into user, password, host and port.
    void ParseNetLocation();
    void SetHostName(const char* host);

    int32 Scheme() const { return mScheme; }
    const char* SchemeText() const { return mSchemeText.String(); }
    const char* NetLocation() const { return mNetLocation.String(); }
    const char* Path() const { return mPath.String(); }
    const char* Params() const { return mParams.String(); }
    const char* Query() const { return mQuery.String(); }
    const char* Fragment() const { return mFragment.String(); }
    const char* HostName() const { return mHostName.String(); }
    const char* User() const { return mUser.String(); }
    const char* Password() const { return mPassword.String(); }
    // The explicit port, else the scheme's default; -1 until a net location was parsed.
    int32 HostPort() const { return mPort; }

    // The scheme, or for a relative URL the one its net location suggests (ftp or http).
    int32 GuessScheme() const;
    // The path up to and including its last '/', or "" when it has none.
    const char* BasePath();

    // Full: scheme, net location, path, params, query and fragment. PathOnly: what an HTTP
    // request line names (path, params and query).
    void WriteURL(ZString& out, URLWriteMode mode) const;
    // Resolves this URL against `base` (which lends its base path) and writes it in full.
    void BuildURL(ZString& out, URLParser& base);
    // Replaces the path by `base` followed by the path, with "." and ".." segments resolved.
    void AppendBasePath(const char* base);

    // `relative` resolved against `base`; either alone when the other is empty or null.
    static void BuildAURL(ZString& out, const char* base, const char* relative);

private:
    void SplitPathParts(const ZString& text, int32 pathStart);
    void TakeNetLocationFrom(const URLParser& base);

    int32 mScheme = kNoScheme;
    ZString mSchemeText;
    ZString mNetLocation;
    ZString mPath;
    ZString mParams;
    ZString mQuery;
    ZString mFragment;
    ZString mBasePath;
    bool mBasePathValid = false;
    ZString mHostName;
    int32 mPort = -1;
    ZString mUser;
    ZString mPassword;
};
