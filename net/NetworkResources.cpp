/*
 * Forwards each resource request to the connection manager passed in and returns its status
 * unchanged; no state is kept here. Without a manager a request fails with Z_BAD_VALUE before
 * anything starts, while the referrer is simply empty.
 */
#include "net/NetworkResources.h"

#include "net/ConnectionManager.h"

status_t NetworkResources::GetHTTP(ConnectionManager* manager, UResourceImp* resource, const ZString& url,
                                   ZString* formData, ZString* referrer, const char* downloadPath, bool secure)
{
    if (!manager)
        return Z_BAD_VALUE;
    return manager->GetHTTP(resource, url, formData, referrer, downloadPath, secure);
}

status_t NetworkResources::GetFTP(ConnectionManager* manager, UResourceImp* resource, const ZString& url,
                                  const char* downloadPath)
{
    if (!manager)
        return Z_BAD_VALUE;
    return manager->GetFTP(resource, url, downloadPath);
}

ZString NetworkResources::Referrer(ConnectionManager* manager)
{
    return manager ? manager->GetReferrer() : ZString();
}
