#!/usr/bin/env python3
"""A scripted FTP server on 127.0.0.1 for client tests: it answers each command from a
script, so that a test can play replies no ordinary server sends (multi-line replies
anywhere, SIZE refused, a passive reply naming another address).

    ftp_script_server.py SCRIPT.json LOG

It prints its port on the first line of standard output, serves one control connection,
writes every command it received to LOG (one a line) and exits. The script:

    {"greeting": ["220 ready"],
     "replies": {"USER": ["331 pw"], "PASV": "pasv", ...},
     "data": {"RETR": {"before": ["150 ok"], "bytes": "...", "after": ["226 done"]}},
     "pasv_address": "127,0,0,1"}

A verb missing from the script is answered "502 not scripted". "pasv" opens a data
listener on 127.0.0.1 and answers 227 with pasv_address and the listener's port. A verb
under "data" sends "before", the bytes over the data connection, then "after".
"""

import json
import socket
import sys


def send(conn, lines):
    for line in lines:
        conn.sendall(line.encode("latin-1") + b"\r\n")


def read_command(stream):
    line = stream.readline()
    if not line:
        return None
    return line.rstrip(b"\r\n").decode("latin-1")


def serve(script, log):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    listener.settimeout(20)
    conn, _ = listener.accept()
    conn.settimeout(20)
    stream = conn.makefile("rb")
    send(conn, script.get("greeting", ["220 ready"]))
    data_listener = None
    while True:
        command = read_command(stream)
        if command is None:
            break
        log.write(command + "\n")
        log.flush()
        verb = command.split(" ", 1)[0].upper()
        if verb in script.get("data", {}):
            item = script["data"][verb]
            send(conn, item.get("before", ["150 opening"]))
            if data_listener is not None:
                data_listener.settimeout(20)
                try:
                    data, _ = data_listener.accept()
                    data.sendall(item.get("bytes", "").encode("latin-1"))
                    data.close()
                except OSError:
                    pass
                data_listener.close()
                data_listener = None
            send(conn, item.get("after", ["226 done"]))
            continue
        reply = script.get("replies", {}).get(verb, ["502 not scripted"])
        if reply == "pasv":
            data_listener = socket.socket()
            data_listener.bind(("127.0.0.1", 0))
            data_listener.listen(1)
            port = data_listener.getsockname()[1]
            address = script.get("pasv_address", "127,0,0,1")
            reply = ["227 Entering Passive Mode (%s,%d,%d)." % (address, port // 256, port % 256)]
        send(conn, reply)
        if verb == "QUIT":
            break
    conn.close()


def main():
    with open(sys.argv[1]) as f:
        script = json.load(f)
    with open(sys.argv[2], "w") as log:
        try:
            serve(script, log)
        except OSError:
            pass  # the client went away: the log says how far it came


if __name__ == "__main__":
    main()
