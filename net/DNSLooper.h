#pragma once
// The host-name resolver: one looper ("DNS Resolver") that looks names up one at a time for
// the whole process, and a remembered last name with its address, so a page that fetches
// many resources from one server looks its name up once. A name that failed is remembered
// for a short while (a few names at most), so one dead host costs one lookup, not one per
// connection; after that it is tried again. No caller holds the resolver's lock while a
// lookup runs, and a caller waits for an answer a bounded time: a remembered answer never
// waits behind a slow lookup.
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

    // How long a failed name is answered 0 without a lookup, how many such names are kept,
    // and how long a caller waits for the looper's answer.
    static constexpr bigtime_t kFailureMemory = 30'000'000;
    static constexpr int32 kFailedNamesKept = 16;
    static constexpr bigtime_t kAnswerWait = 15'000'000;

    // A stand-in for the platform's lookup (a test's); null restores the platform's.
    using Lookup = uint32 (*)(const char* name);
    static void SetLookup(Lookup lookup);

private:
    static uint32 Resolve(const char* name);
};
