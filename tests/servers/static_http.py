#!/usr/bin/env python3
"""Serves a folder with Python's http.server on 127.0.0.1 for smoke tests.

Usage: static_http.py FOLDER [LOG]

Prints the port it listens on as its first line, then serves until it is ended. With LOG,
the path of every GET request is appended to that file, one a line.
"""

import functools
import http.server
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes; without this each reply waits for the
    # client's delayed acknowledgement.
    disable_nagle_algorithm = True

    log_path = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.log_path:
            with open(self.log_path, "a") as log:
                log.write(self.path + "\n")
        super().do_GET()


def main():
    if len(sys.argv) > 2:
        QuietHandler.log_path = sys.argv[2]
    handler = functools.partial(QuietHandler, directory=sys.argv[1])
    http.server.ThreadingHTTPServer.request_queue_size = 64
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
