#pragma once
// The "--dump" trace: with it on, every connection prints what it sends and receives to
// standard output, one block per event, under one process-wide lock. Values of the headers
// that carry secrets (Authorization, Proxy-Authorization, Cookie, Set-Cookie) are replaced by
// "[redacted]" before printing.

#include <cstdio>

#include "zel/support/SupportDefs.h"
#include "zel/support/ZString.h"

enum class DumpSide { Plain, Secure };

class TrafficDump {
public:
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Where the trace goes (standard output unless a test says otherwise); not owned.
    static void SetOutput(FILE* output);

    static void Established(const void* connection, DumpSide side, const char* host, int32 port);
    static void Sending(const void* connection, DumpSide side, const void* data, size_t length);
    static void Received(const void* connection, DumpSide side, const void* data, size_t length);
    static void Closed(const void* connection, DumpSide side);

    // The text with the values of secret-bearing header lines replaced.
    static ZString Redact(const char* data, size_t length);
    // 16 bytes a line: offset, eight 16-bit words in two groups of four, the bytes as text.
    static ZString HexDump(const void* data, size_t length);
    // Whether more than a quarter of the bytes are 0 or above 127 (secure: above 127).
    static bool LooksBinary(const void* data, size_t length, DumpSide side);
};
