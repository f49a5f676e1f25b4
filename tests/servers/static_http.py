#!/usr/bin/env python3
"""Serves a folder with Python's http.server on 127.0.0.1 for smoke tests.

Usage: static_http.py FOLDER

Prints the port it listens on as its first line, then serves until it is ended.
"""

import functools
import http.server
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass


def main():
    handler = functools.partial(QuietHandler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
