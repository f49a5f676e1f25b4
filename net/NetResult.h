#pragma once
// The result codes of network transfers. Every operation of the connection manager, the
// protocol loopers and the secure sockets answers one of these; the few that the user sees
// become a resource's error text through Protocol::CreateErrorMessage.

#include "zel/support/SupportDefs.h"

using NetResult = int32;

enum : NetResult {
    kNetOK = 0,
    // A line was asked of an aborted transfer; also the answer of a switch to the cached
    // copy, which callers count as success.
    kNetAborted = -1,
    kNetNoSocket = -2,
    kNetHostNotFound = -3,
    // No connection: none assigned, an empty host, a failed secure handshake or an
    // unusable redirect.
    kNetNoConnection = -4,
    kNetSendFailed = -5,
    // The reply ended early or was malformed, a resource lock timed out, or the transfer
    // was cancelled.
    kNetProtocolError = -6,
    // The peer did not answer within the connect or read time-out.
    kNetTimeout = -7,
    // The body was not fetched because nothing wants it; not an error for the caller.
    kNetBodyNotFetched = -10,
    kNetRefused = -11,
    kNetNotAuthorized = -12,
    kNetFileNotFound = -13,
    // A reply's line or head passed its bound: refused whole rather than read in pieces.
    kNetReplyTooLong = -14,
};
