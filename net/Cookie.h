#pragma once
// The one process-wide list of cookies. HTTP replies (their "set-cookie" headers) and page
// scripts add and replace cookies with Set; every request gets its "Cookie:" line from Add.
// The list is read from the file "Cookies" in the disk-cache folder by the start-up thread
// "Cookie init" (Open) and written back at quit (Close).
//
// Cookies are kept in insertion order: one that expires gets the expiry 0 and is from then on
// neither sent nor written. The list is bounded as common browsers bound it: at most
// kMaxPerDomain cookies a domain and kMaxCookies in all, the least recently used (set or
// sent) making room for a new one; a name and value over kMaxNameValue bytes is refused.
// Finding a cookie by domain, path and name is a hash lookup and the least recently used is
// found in an ordered map, so storing many cookies takes time in proportion to their number.
// Every walk and every change of the list is made under sLocker; the question to the user (see
// CookiePolicy) is asked without it, so transfers go on sending cookies while it is open.
//
// Lines of the file, ending in LF:
//   #Cookies
//   DOMAIN PATH EXPIRES NAME=VALUE TRUE|FALSE ACCEPT|REJECT     (one per lasting cookie)
//   #Cookies
// A value may hold blanks, never a control byte; domain, path and expiry never hold blanks,
// so a line is split at its first three blanks and its last two. Session cookies (no expiry
// from the server) are not written; one whose expiry could not be read lasts, written with
// the expiry -1. The file is private to the user (mode 0600), replaced in one step, and never
// larger than the reader accepts (kMaxFileSize).
//
// A file that is damaged (without its mark, or over the size bound) is renamed aside
// ("Cookies.damaged", or "Cookies.damaged-N" beside earlier ones), what can be read of it is
// kept (of an oversized one the whole lines of its first kMaxFileSize bytes), and the next
// save writes a whole file. A file that cannot be opened or read at all is never replaced.

#include "foundation/LinkedList.h"
#include "zel/support/SupportDefs.h"
#include "zel/support/ZLocker.h"
#include "zel/support/ZString.h"

class CookiePolicy;
class URLParser;

class Cookie : public CLinkable {
public:
    // Expiry values besides seconds since 1970.
    static constexpr int64 kNoExpiry = 0x7FFFFFFF;  // the server gave none
    static constexpr int64 kBadExpiry = -1;         // the server's date could not be read
    static constexpr int64 kExpired = 0;            // dropped from use and from the file

    static constexpr size_t kMaxPerDomain = 50;
    static constexpr size_t kMaxCookies = 3000;
    static constexpr size_t kMaxNameValue = 4096;
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

    // Where the list is kept: the file's full path (the disk cache's folder and "Cookies").
    // Set before Open runs; an empty path keeps the list in memory only.
    static void SetFilePath(const char* path);
    // Not owned; null restores the default (accept every cookie). It must outlive every Set.
    static void SetPolicy(CookiePolicy* policy);

    // Thread entry of "Cookie init": loads the file. No file is no error; a damaged one is
    // set aside and what can be read of it kept; a file that cannot be read at all is left
    // alone and Close will not replace it.
    static status_t Open(void* unused);
    // Writes the lasting cookies to the file; Z_NOT_ALLOWED when the file was not (yet)
    // loaded, so that a failed or unfinished load never costs the user the stored cookies.
    static status_t Close();
    // Empties the list (at quit, after Close; tests start from an empty list).
    static void DeleteAll();
    // The cookies in the list.
    static size_t Count();
    // Adds the cookies of a cookie file's text; lines that do not hold a whole, valid,
    // unexpired cookie are skipped. Z_BAD_DATA (the readable lines still added) when a text
    // that is not empty does not start with the file's mark.
    static status_t ReadText(const char* text, size_t length);
    // The text Close writes.
    static ZString FileText();

    // Stores one "set-cookie" value or script assignment for the URL it came with.
    static void Set(const URLParser& url, const char* value);
    // Appends "Cookie: a=1; b=2\r\n" for the cookies the URL should carry; nothing when
    // none should, or the URL has no host.
    static void Add(const URLParser& url, ZString& header);

    // Splits a "set-cookie" value. False (the cookie is refused) when the name-value pair
    // has no '=', an empty name or a control byte. The name and the value are trimmed; the
    // attributes Expires, Path, Domain and Secure are recognised by their whole names in any
    // letter case, the last of each counting; a Path is cut at its first blank.
    static bool Parse(const char* value, ZString& nameValue, ZString& expires, ZString& path, ZString& domain,
                      bool* secure);

    // Whether the cookie goes with a request to that host and path: it has not expired
    // (one that has is marked kExpired), the host domain-matches and the path matches on a
    // segment boundary. Callers hold sLocker.
    bool Match(const char* host, const char* path);
    // The name (the text before '=') equals that of `nameValue`.
    bool SameName(const char* nameValue) const;

    const char* Name() const { return mNameValue.String(); }
    const char* Domain() const { return mDomain.String(); }
    const char* Path() const { return mPath.String(); }
    int64 Expires() const { return mExpires; }
    bool Secure() const { return mSecure; }
    bool Accept() const { return mAccept; }
    // Whether the server gave a usable expiry, so that the cookie outlives the session.
    bool Lasting() const { return mLasting; }

    // The first cookie of the list, for walks under sLocker; Next() goes on.
    static Cookie* First();
    Cookie* NextCookie() const;

    static ZLocker sLocker;

private:
    // A cookie on its way into the list.
    struct Fields {
        ZString nameValue;
        ZString domain;
        ZString path;
        int64 expires = kNoExpiry;
        bool secure = false;
        bool lasting = false;
        bool accept = true;
        bool fromSecureOrigin = false;
    };
    enum class Replaced { None, Done, Refused };

    // Appends itself to the list; callers hold sLocker.
    explicit Cookie(const Fields& fields);

    static bool MakeFields(const URLParser& url, const char* value, Fields* fields);
    // The cookie of that domain, path and name still in use; an expired one found there is
    // dropped from the list. Callers hold sLocker.
    static Cookie* FindSame(const Fields& fields);
    // Appends a new cookie, first making room by the bounds; callers hold sLocker.
    static void Append(const Fields& fields);
    // Marks the cookie as the most recently used; callers hold sLocker.
    void Touch();
    // Takes the cookie out of the list and deletes it; callers hold sLocker.
    void Drop();
    static Replaced Replace(const Fields& fields);
    static bool Decide(const Fields& fields);
    // Wall-clock seconds since 1970.
    static int64 Now();
    static bool ExpiredAt(int64 expires, bool lasting, int64 now);

    static bool LoadLine(char* line);
    static status_t Load(const char* path);

    ZString mNameValue;
    ZString mDomain;
    ZString mPath;
    int64 mExpires;
    bool mSecure;
    bool mAccept;
    bool mLasting;
    uint64 mUse = 0;

    enum class LoadState { NotLoaded, Loaded, Failed };

    static CLinkedList mCookies;
    static LoadState sLoadState;
};
