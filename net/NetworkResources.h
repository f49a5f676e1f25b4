#pragma once
// The resource layer's road to the network: each request starts a transfer on the connection
// manager the caller names. Installed in the resource services at start-up.

#include "foundation/ResourceServices.h"

class NetworkResources : public ResourceNetwork {
public:
    status_t GetHTTP(ConnectionManager* manager, UResourceImp* resource, const ZString& url, ZString* formData,
                     ZString* referrer, const char* downloadPath, bool secure) override;
    status_t GetFTP(ConnectionManager* manager, UResourceImp* resource, const ZString& url,
                    const char* downloadPath) override;
    ZString Referrer(ConnectionManager* manager) override;
};
