#!/usr/bin/env python3
"""An ordinary FTP server (pyftpdlib) on 127.0.0.1 for client tests.

    ftp_pyftpdlib_server.py ROOT

Serves ROOT read-only to "anonymous" (any password) and to "user" with the password
"secret", prints its port on the first line of standard output and runs until killed.
"""

import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root = sys.argv[1]
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    authorizer.add_user("user", "secret", root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    # Refused log-ons are answered at once, not after the usual pause.
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    import logging
    logging.disable(logging.CRITICAL)
    main()
