#pragma once
// The host-name resolver: one looper ("DNS Resolver") that looks names up one at a time for
// the whole process, and a remembered last name with its address, so a page that fetches
// many resources from one server looks its name up once. A failed lookup is not remembered:
// asking again tries again.
//
// Lookups are IPv4 (getaddrinfo, so names that begin with a digit and dotted addresses are
// read alike). Before Start and after Stop every lookup answers 0.

#include <atomic>

#include "zel/app/ZLooper.h"

enum : uint32 {
    kResolveHost = 'ghbn',   // "host": the name to resolve
    kResolvedHost = 'good',  // "addr" (int32): the first address, host byte order
    kResolveFailed = 'fail',
};

class DNSLooper : public ZLooper {
public:
    DNSLooper();

    void MessageReceived(ZMessage* message) override;

    // The address of the name in host byte order, or 0 when it is not found. Any thread may
    // ask; callers take turns.
    static uint32 GetHostByName(const char* name);

    // Creates and runs the process's resolver once; Stop ends it (at quit, or in a test).
    static void Start();
    static void Stop();
    // Names sent to the looper so far (the remembered answer does not count).
    static int32 LookupCount();

private:
    static uint32 Resolve(const char* name);
};
