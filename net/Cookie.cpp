/*
 * Turns "set-cookie" values into list entries and builds a request's "Cookie:" line from the
 * entries that match. Set parses and checks a value before it takes a lock, then tries to update a
 * live cookie with the same key; only when there is none does it consult the policy and append.
 * The linked list holds the objects and the index holds pointers to them, so both must change
 * together under sLocker: cookies enter through the constructor and leave through Drop or
 * DeleteAll.
 */
#include "net/Cookie.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "foundation/URLParser.h"
#include "net/CookiePolicy.h"
#include "net/CookieRules.h"
#include "net/CookieText.h"
#include "zel/kernel/OS.h"
#include "zel/support/InternetDate.h"

ZLocker Cookie::sLocker("Cookie list");
CLinkedList Cookie::mCookies;
Cookie::LoadState Cookie::sLoadState = Cookie::LoadState::NotLoaded;

namespace {

constexpr char kBlanks[] = " \t";

// Atomic because SetPolicy stores it and Decide loads it without holding sLocker.
std::atomic<CookiePolicy*> sPolicy{nullptr};
// One question to the user at a time; taken before sLocker, never while holding it.
ZLocker sAskLocker("Cookie question");

// The list's indexes, guarded by Cookie::sLocker: every cookie by domain, path and name, and
// by its last use, in all and within its domain (older uses first).
using UseOrder = std::map<uint64, Cookie*>;
// lastUse is one counter for all domains, so a use number is a unique key in byUse and in the
// per-domain maps alike. Numbers start at 1, which leaves an mUse of 0 to mean "not indexed yet".
struct CookieIndex {
    std::unordered_map<std::string, Cookie*> byKey;
    UseOrder byUse;
    std::unordered_map<std::string, UseOrder> byDomainUse;
    uint64 lastUse = 0;
};
CookieIndex& Index()
{
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed.
    static auto* index = new CookieIndex;
    return *index;
}

// The text from `text` up to `end`, without blanks at either end.
ZString Trimmed(const char* text, const char* end)
{
    // This skip isn't bounded by `end`; it relies on the callers' `end` pointing at '=', ';' or
    // the terminating zero, none of which is a blank.
    text = SkipChars(text, kBlanks);
    while (end > text && (end[-1] == ' ' || end[-1] == '\t'))
        end--;
    return ZString(text, int32(end - text));
}

ZString Lowercase(const char* text)
{
    ZString lower(text);
    lower.ToLower();
    return lower;
}

// The value of an attribute named `word` (letter case ignored), when the attribute text
// starts with that whole name: the text after '=', trimmed. Null when it is another one.
const char* AttributeValue(const char* attribute, const char* word)
{
    const char* rest = SkipStr(attribute, word);
    if (rest == nullptr)
        return nullptr;
    rest = SkipChars(rest, kBlanks);
    if (*rest == '=')
        return SkipChars(rest + 1, kBlanks);
    // A bare name gives an empty string rather than null, so "secure" is recognised; "pathology"
    // tested against "path" leaves "ology" and gives null.
    return *rest == '\0' ? rest : nullptr;
}

// For "secure" only the presence of the name counts, so "secure=no" sets the flag too. An empty
// "domain=" leaves the domain empty, which MakeFields treats as not given.
void TakeAttribute(const ZString& attribute, ZString& expires, ZString& path, ZString& domain, bool* secure)
{
    const char* text = attribute.String();
    if (const char* value = AttributeValue(text, "expires")) {
        expires = value;
    } else if (const char* value = AttributeValue(text, "path")) {
        path.SetTo(value, int32(strcspn(value, kBlanks)));
    } else if (const char* value = AttributeValue(text, "domain")) {
        domain = value;
    } else if (AttributeValue(text, "secure") != nullptr) {
        *secure = true;
    }
}

// The name of a "name=value" text: what stands before '='.
size_t NameLength(const char* nameValue)
{
    const char* equals = strchr(nameValue, '=');
    return equals != nullptr ? size_t(equals - nameValue) : strlen(nameValue);
}

// Domain and path hold no line feed, so they and the name make an unambiguous key.
std::string KeyOf(const ZString& domain, const ZString& path, const char* nameValue)
{
    // Domain "a.com", path "/" and "id=5" give "a.com\n/\nid". The value is left out, so Replace
    // can change it without re-keying the entry.
    std::string key(domain.String());
    key.append("\n").append(path.String()).append("\n").append(nameValue, NameLength(nameValue));
    return key;
}

}  // namespace

void Cookie::SetPolicy(CookiePolicy* policy)
{
    sPolicy.store(policy);
}

// The key must not be indexed yet: the assignment to byKey would leave an older cookie in the list
// but unreachable by lookup. Callers of Append therefore check with FindSame under the same lock.
Cookie::Cookie(const Fields& fields)
    : mNameValue(fields.nameValue),
      mDomain(fields.domain),
      mPath(fields.path),
      mExpires(fields.expires),
      mSecure(fields.secure),
      mAccept(fields.accept),
      mLasting(fields.lasting)
{
    mCookies.Add(this);
    Index().byKey[KeyOf(mDomain, mPath, mNameValue.String())] = this;
    Touch();
}

void Cookie::Touch()
{
    CookieIndex& index = Index();
    UseOrder& domainUse = index.byDomainUse[mDomain.String()];
    if (mUse != 0) {
        index.byUse.erase(mUse);
        domainUse.erase(mUse);
    }
    // Numbers only grow, so the first entry of either map is the least recently used. With lastUse
    // at 9, a cookie at 4 loses its entries under 4 and gets new ones under 10.
    mUse = ++index.lastUse;
    index.byUse.emplace(mUse, this);
    domainUse.emplace(mUse, this);
}

void Cookie::Drop()
{
    CookieIndex& index = Index();
    index.byKey.erase(KeyOf(mDomain, mPath, mNameValue.String()));
    index.byUse.erase(mUse);
    auto domain = index.byDomainUse.find(mDomain.String());
    if (domain != index.byDomainUse.end()) {
        domain->second.erase(mUse);
        // Without this an empty map would remain for every domain whose cookies are gone.
        if (domain->second.empty())
            index.byDomainUse.erase(domain);
    }
    // This has to come last, since the index entries above are found through the cookie's own
    // members.
    mCookies.Delete(this);
}

// The domain bound is applied first, and its drop may already satisfy the total: with 3000
// cookies, 50 of them in this domain, one is dropped, 2999 remain and the second test does
// nothing.
void Cookie::Append(const Fields& fields)
{
    CookieIndex& index = Index();
    auto domain = index.byDomainUse.find(fields.domain.String());
    if (domain != index.byDomainUse.end() && domain->second.size() >= kMaxPerDomain)
        domain->second.begin()->second->Drop();
    if (index.byUse.size() >= kMaxCookies)
        index.byUse.begin()->second->Drop();
    new Cookie(fields);
}

// Expired cookies that are still in the list are counted too.
size_t Cookie::Count()
{
    ZAutolock lock(sLocker);
    return Index().byUse.size();
}

Cookie* Cookie::First()
{
    return static_cast<Cookie*>(mCookies.First());
}

Cookie* Cookie::NextCookie() const
{
    return static_cast<Cookie*>(Next());
}

void Cookie::DeleteAll()
{
    ZAutolock lock(sLocker);
    mCookies.DeleteAll();
    CookieIndex& index = Index();
    index.byKey.clear();
    index.byUse.clear();
    index.byDomainUse.clear();
    // Close refuses to write in this state, so the emptied list can't replace the stored file
    // until Open has run again.
    sLoadState = LoadState::NotLoaded;
}

bool Cookie::Parse(const char* value, ZString& nameValue, ZString& expires, ZString& path, ZString& domain,
                   bool* secure)
{
    expires = "";
    path = "";
    domain = "";
    *secure = false;
    const char* end = strchr(value, ';');
    if (end == nullptr)
        end = value + strlen(value);
    // The '=' is sought only before the first ';', so "id; path=/" is refused instead of taking
    // the attribute's '='.
    const char* equals = static_cast<const char*>(memchr(value, '=', size_t(end - value)));
    if (equals == nullptr)
        return false;
    const ZString name = Trimmed(value, equals);
    nameValue = name;
    nameValue << "=" << Trimmed(equals + 1, end);
    // The size limit covers the trimmed name, the '=' and the trimmed value together.
    if (name.IsEmpty() || HasControlBytes(nameValue.String()) || size_t(nameValue.Length()) > kMaxNameValue)
        return false;
    // `end` stands on a ';' or on the terminating zero. For "id = 5 ; Path=/a b; Secure" the
    // passes take "Path=/a b" and then "Secure", giving "id=5", path "/a" and the secure flag.
    while (*end == ';') {
        const char* start = end + 1;
        end = strchr(start, ';');
        if (end == nullptr)
            end = start + strlen(start);
        TakeAttribute(Trimmed(start, end), expires, path, domain, secure);
    }
    return true;
}

bool Cookie::MakeFields(const URLParser& url, const char* value, Fields* fields)
{
    ZString expires;
    ZString path;
    ZString domain;
    const ZString host = Lowercase(url.HostName());
    if (value == nullptr || host.IsEmpty() ||
        !Parse(value, fields->nameValue, expires, path, domain, &fields->secure))
        return false;
    if (domain.IsEmpty()) {
        fields->domain = host;
    } else {
        // One leading dot is dropped, so ".Example.com" and "example.com" produce the same key.
        fields->domain = Lowercase(domain[0] == '.' ? domain.String() + 1 : domain.String());
        if (!DomainAllowed(host.String(), fields->domain.String()))
            return false;
    }
    // A path that is missing, doesn't start with '/' or holds a control byte is replaced by the
    // default derived from the URL, without refusing the cookie.
    fields->path = path.ByteAt(0) == '/' && !HasControlBytes(path.String()) ? path : DefaultCookiePath(url.Path());
    if (!expires.IsEmpty()) {
        // A date that cannot be read gives kBadExpiry, and the cookie lasts.
        fields->expires = ParseInternetDate(expires.String());
        fields->lasting = true;
    }
    fields->fromSecureOrigin = url.Scheme() == kHTTPSScheme;
    // Both are written to the file as blank-separated fields, and LoadLine applies the same test
    // when reading them back.
    return IsFieldText(fields->domain.String()) && IsFieldText(fields->path.String());
}

int64 Cookie::Now()
{
    return int64(real_time_clock_usecs() / 1'000'000);
}

// With now at 1000, a lasting cookie with expiry 999 has expired and one with 1000 has not.
// kBadExpiry needs its own test because -1 is below any current time. A session cookie ignores the
// clock, and only kExpired ends it.
bool Cookie::ExpiredAt(int64 expires, bool lasting, int64 now)
{
    return expires == kExpired || (lasting && expires != kBadExpiry && expires < now);
}

Cookie* Cookie::FindSame(const Fields& fields)
{
    CookieIndex& index = Index();
    auto found = index.byKey.find(KeyOf(fields.domain, fields.path, fields.nameValue.String()));
    if (found == index.byKey.end())
        return nullptr;
    Cookie* cookie = found->second;
    if (ExpiredAt(cookie->mExpires, cookie->mLasting, Now())) {
        cookie->Drop();
        return nullptr;
    }
    return cookie;
}

Cookie::Replaced Cookie::Replace(const Fields& fields)
{
    ZAutolock lock(sLocker);
    Cookie* same = FindSame(fields);
    if (same == nullptr)
        return Replaced::None;
    // A plain-text reply could otherwise overwrite what an encrypted one set.
    if (same->mSecure && !fields.fromSecureOrigin)
        return Replaced::Refused;
    // An accepted cookie stays accepted whatever the policy says now. A rejected one becomes
    // accepted only when there is no policy or it accepts all; under the "ask" option it stays
    // rejected without a new question.
    if (!same->mAccept) {
        CookiePolicy* policy = sPolicy.load();
        same->mAccept = policy == nullptr || policy->CookieOption() == kCookieAcceptAll;
    }
    // A rejected cookie keeps only its name, so that the next one of that name is known.
    same->mNameValue = same->mAccept ? fields.nameValue : ZString(fields.nameValue.String(),
                                                                  int32(NameLength(fields.nameValue.String()) + 1));
    // A server deletes a cookie by sending a past expiry. The entry stays in the list, unsent,
    // until FindSame or the bounds drop it.
    same->mExpires = fields.expires;
    same->mLasting = fields.lasting;
    // The new value is as secret as the reply that set it says.
    same->mSecure = fields.secure;
    same->Touch();
    return Replaced::Done;
}

// Called with sAskLocker held but not sLocker, since AskToAccept may wait for the user. A false
// result doesn't discard the cookie: Set still stores it, marked as rejected.
bool Cookie::Decide(const Fields& fields)
{
    CookiePolicy* policy = sPolicy.load();
    if (policy == nullptr)
        return true;
    switch (policy->CookieOption()) {
    case kCookieRejectAll:
        return false;
    case kCookieAsk:
        return policy->AskToAccept(fields.domain.String(), fields.path.String()) == CookieAnswer::Accept;
    default:
        return true;
    }
}

void Cookie::Set(const URLParser& url, const char* value)
{
    Fields fields;
    if (!MakeFields(url, value, &fields) || Replace(fields) != Replaced::None)
        return;
    if (ExpiredAt(fields.expires, fields.lasting, Now()))
        return;  // a deletion of a cookie that is not there
    ZAutolock asking(sAskLocker);
    if (Replace(fields) != Replaced::None)
        return;  // the same cookie arrived while this one waited to be asked about
    fields.accept = Decide(fields);
    // Keeps the name and its '=': "id=5" has name length 2 and is cut to "id=".
    if (!fields.accept)
        fields.nameValue.Truncate(int32(NameLength(fields.nameValue.String()) + 1));
    ZAutolock lock(sLocker);
    // Checked once more because LoadLine takes only sLocker and may have added this cookie from
    // the file while the question was open.
    if (FindSame(fields) == nullptr)
        Append(fields);
}

bool Cookie::Match(const char* host, const char* path)
{
    if (ExpiredAt(mExpires, mLasting, Now())) {
        // Only marked, not dropped: Add is walking the list and still needs this node to reach the
        // next one.
        mExpires = kExpired;
        return false;
    }
    return DomainMatches(host, mDomain.String()) && PathMatches(path, mPath.String());
}

bool Cookie::SameName(const char* nameValue) const
{
    const size_t length = NameLength(nameValue);
    // Comparing lengths first keeps "id" from matching "idx".
    return NameLength(mNameValue.String()) == length && strncmp(mNameValue.String(), nameValue, length) == 0;
}

void Cookie::Add(const URLParser& url, ZString& header)
{
    const ZString host = Lowercase(url.HostName());
    if (host.IsEmpty())
        return;
    const char* path = url.Path()[0] != '\0' ? url.Path() : "/";
    const bool secureRequest = url.Scheme() == kHTTPSScheme;
    ZString line;
    ZAutolock lock(sLocker);
    for (Cookie* cookie = First(); cookie != nullptr; cookie = cookie->NextCookie()) {
        if (!cookie->Match(host.String(), path) || !cookie->mAccept || (cookie->mSecure && !secureRequest))
            continue;
        line << (line.IsEmpty() ? "Cookie: " : "; ") << cookie->mNameValue;
        // Touch changes only the index maps, not the list's order, so the walk can go on from this
        // cookie.
        cookie->Touch();
    }
    if (!line.IsEmpty())
        header << line << "\r\n";
}
