#pragma once
// Where the rest of the program obtains resources: from the disk cache, the local file
// system, the built-in "kiravo:" pages, the network, or a block of memory. Each function
// answers a resource holding one reference for the caller (dropped with RefCount(-1)),
// or null.

#include "zel/support/ZString.h"

class ConnectionManager;
class URLParser;
class UResourceImp;
class ZMessenger;

// Whether a cached copy is used even when it is stale.
enum class ForceCache { No, Yes };

// On failure `errorText` tells why: the unknown scheme, or that the URL could not be opened.
UResourceImp* GetUResource(ConnectionManager* manager, const ZString& url, ZString& errorText, ForceCache forceCache,
                           const char* destinationPath, ZMessenger* listener, const char* referrer);
// Posts form data to an HTTP(S) URL. `errorText` is always set, for the caller to show on
// failure.
UResourceImp* GetUResourceFromForm(ConnectionManager* manager, const ZString& url, ZString* formData,
                                   ZString& errorText, ZMessenger* listener, const char* referrer);
// A complete resource holding a copy of the bytes; its listener has been told 'Rchg' and
// 'Rfls'.
UResourceImp* NewResourceFromData(const void* data, int size, const ZString& url, const ZString& contentType,
                                  ZMessenger* listener);
// Starts a network transfer into a new resource; null when none could be started.
UResourceImp* ReadFromNet(ConnectionManager* manager, URLParser& url, ZString* formData,
                          const char* destinationPath, ZMessenger* listener, const char* referrer);
