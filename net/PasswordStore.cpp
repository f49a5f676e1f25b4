/*
 * Holds the process-wide store pointer and builds the keys of HTTP credentials.
 */
#include "net/PasswordStore.h"

#include <atomic>

#include "foundation/URLParser.h"

namespace {

std::atomic<PasswordStore*> sStore{nullptr};

}  // namespace

void PasswordStore::Install(PasswordStore* store)
{
    sStore.store(store);
}

PasswordStore* PasswordStore::Installed()
{
    return sStore.load();
}

ZString PasswordStore::HTTPKey(const URLParser& url, const char* realm)
{
    ZString key(url.SchemeText());
    // The scheme text has to bring its own colon, since only the slashes are added; a null realm
    // leaves the key ending in a space.
    key << "//" << url.HostName() << ":" << url.HostPort() << " " << (realm ? realm : "");
    return key;
}
