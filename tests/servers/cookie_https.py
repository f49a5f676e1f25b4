#!/usr/bin/env python3
"""An HTTPS peer for the cookie tests.

Usage: cookie_https.py CERT.pem KEY.pem RECORD

Listens on 127.0.0.1 (a free port, printed as the first line on standard output) with the
given certificate. Every request is answered with 200 and an empty body; a request for
"/set?NAME=VALUE;ATTRIBUTES" answers with "Set-Cookie: NAME=VALUE;ATTRIBUTES" (the query
unescaped). Each request's path and "Cookie" header (empty when none) are appended to RECORD
as one line "PATH<TAB>COOKIE" as soon as it is read. Ends on SIGTERM or when stdin closes.
"""

import http.server
import os
import signal
import ssl
import sys
import threading
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        with open(self.server.record, "a") as record:
            record.write("%s\t%s\n" % (self.path, self.headers.get("Cookie", "")))
        self.send_response(200)
        path, _, query = self.path.partition("?")
        if path == "/set":
            self.send_header("Set-Cookie", urllib.parse.unquote(query))
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True

    def log_message(self, *arguments):
        pass


def main():
    cert, key, record = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.record = record
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    signal.signal(signal.SIGTERM, lambda *unused: os._exit(0))
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
