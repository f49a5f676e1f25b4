#pragma once
// The TCP side of a secure connection: connecting a socket with an optional time-out, and
// the I/O object through which the TLS library reads and writes that socket.

#include <string>

#include <openssl/bio.h>

#include "zel/support/SupportDefs.h"

// Connects a TCP socket to host and port, trying each address the lookup answers in turn
// (a numeric address is used without a lookup). Answers the socket, or -4 (no address, no
// socket, refused) or -7 (time-out, only with a finite timeout) with why in failure. A
// finite timeout also bounds every later send and receive on the socket.
int32 ConnectTCP(const char* host, uint16 port, bigtime_t timeout, std::string& failure);

// Bounds every send and receive on socket by timeout (microseconds); an infinite timeout
// (Z_INFINITE_TIMEOUT or negative) leaves the socket as it is.
void SetSocketTimeout(int socket, bigtime_t timeout);

// An I/O object over socket that never closes it. Unlike the library's own socket object
// it writes with MSG_NOSIGNAL, so a peer that has gone away is an error and not a signal
// that ends the program, and a time-out on the socket is an error instead of a retry.
BIO* NewSocketBio(int socket);

// Whether the last failed transfer of a socket I/O object was a time-out.
bool SocketBioTimedOut(BIO* bio);
