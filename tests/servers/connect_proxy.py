#!/usr/bin/env python3
"""A CONNECT-only HTTP proxy for the network tests.

Usage: connect_proxy.py RECORD

Listens on 127.0.0.1 (a free port, printed as the first line on standard output). Each
connection must start with a CONNECT request, whose head is appended to RECORD; the proxy
then connects to the named host and port, answers "200 Connection established" and relays
bytes both ways until either side closes. Anything else is answered with 405.
"""

import socket
import sys
import threading


def relay(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(conn, record, lock):
    head = b""
    while b"\r\n\r\n" not in head:
        data = conn.recv(4096)
        if not data:
            conn.close()
            return
        head += data
    with lock:
        with open(record, "ab") as out:
            out.write(head.split(b"\r\n\r\n")[0] + b"\r\n\r\n")
    parts = head.split(b"\r\n")[0].split(b" ")
    if len(parts) != 3 or parts[0] != b"CONNECT":
        conn.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
        conn.close()
        return
    host, _, port = parts[1].rpartition(b":")
    try:
        upstream = socket.create_connection((host.decode(), int(port)))
    except (OSError, ValueError):
        conn.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
        conn.close()
        return
    conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    threading.Thread(target=relay, args=(upstream, conn), daemon=True).start()
    relay(conn, upstream)


def main():
    record = sys.argv[1]
    lock = threading.Lock()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, record, lock), daemon=True).start()


if __name__ == "__main__":
    main()
