#pragma once
// The seam through which address completion asks whether a typed word names a host on the
// local network. The networking layer implements it; the application installs it at
// start-up and removes it at quit, and while none is installed every lookup counts as
// failed. The installed resolver answers false while the preference "LookupLocalHostnames"
// is off, so the completion itself needs no preferences.

class HostNameResolver {
public:
    virtual ~HostNameResolver() = default;

    // Whether `hostName` resolves to an address. May block while the name is looked up.
    virtual bool Resolves(const char* hostName) = 0;

    // Not owned; null removes the resolver. It must outlive every lookup that can reach it.
    static void Install(HostNameResolver* resolver);
    static HostNameResolver* Installed();
};
