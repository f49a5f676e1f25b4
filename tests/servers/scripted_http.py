#!/usr/bin/env python3
"""A scripted HTTP peer for the network tests.

Usage: scripted_http.py SCRIPT.json RECORD.jsonl

Listens on 127.0.0.1 (a free port, printed as the first line on standard output), then serves
each accepted connection with the next script of the list (the last one again for any beyond
it), each on a thread of its own. A script is a list of steps:

  {"read": "request"}      read one HTTP request (head up to the empty line, then as many
                           body bytes as its Content-length says) and record its exact bytes
  {"send": "text"}         send the text (code points 0-255 are bytes)
  {"trickle": "text"}      send the text one byte at a time
  {"peers": N, "wait": S}  wait until N connections are open at once, or S seconds passed
  {"hold": S}              keep the connection open S seconds, or until the client closes it
  {"gate": PATH, "wait": S} wait until the file PATH exists (the test opens the gate once the
                           client is in the state it wants), or S seconds passed
  {"close": true}          close the connection (also done after the last step)

Every recorded request is one JSON line {"connection": index, "request": text} in RECORD,
written as soon as it is read; the largest number of connections open at the end of a
"peers" step is written as a last line {"most_open": N} when the server is told to quit
(SIGTERM) or stdin closes. A connection stops counting as open just before it sends its last
bytes: the client may rightly open another as soon as it has them, possibly before this
server's thread has closed the first.
"""

import json
import os
import select
import signal
import socket
import sys
import threading
import time

# Re-entrant: the SIGTERM handler runs on the main thread, which may hold it at that moment.
lock = threading.RLock()
state = {"open": 0, "most_open": 0}
opened = threading.Condition(lock)


def read_request(conn, pending):
    data = pending
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return data, b"", False
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or b"0")
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return head + b"\r\n\r\n" + rest[:length], rest[length:], True


def record(out, index, request):
    with lock:
        out.write(json.dumps({"connection": index, "request": request.decode("latin-1")}) + "\n")
        out.flush()


def leave(counted):
    if counted[0]:
        counted[0] = False
        with opened:
            state["open"] -= 1


def serve(conn, index, script, out):
    pending = b""
    counted = [True]
    last = len(script) - 1
    while last > 0 and "close" in script[last]:
        last -= 1
    try:
        for number, step in enumerate(script):
            if "read" in step:
                request, pending, complete = read_request(conn, pending)
                if request:
                    record(out, index, request)
                if not complete:
                    return
            elif "send" in step:
                if number == last:
                    leave(counted)
                conn.sendall(step["send"].encode("latin-1"))
            elif "trickle" in step:
                for byte in step["trickle"].encode("latin-1"):
                    conn.sendall(bytes([byte]))
            elif "peers" in step:
                deadline = time.monotonic() + step.get("wait", 1.0)
                with opened:
                    while state["open"] < step["peers"] and time.monotonic() < deadline:
                        opened.wait(deadline - time.monotonic())
                    state["most_open"] = max(state["most_open"], state["open"])
            elif "gate" in step:
                deadline = time.monotonic() + step.get("wait", 1.0)
                while not os.path.exists(step["gate"]) and time.monotonic() < deadline:
                    time.sleep(0.005)
            elif "hold" in step:
                readable, _, _ = select.select([conn], [], [], step["hold"])
                if readable and not conn.recv(65536, socket.MSG_PEEK):
                    return
            elif "close" in step:
                return
    except OSError:
        pass
    finally:
        leave(counted)
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def main():
    scripts = json.load(open(sys.argv[1]))
    out = open(sys.argv[2], "w")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print(listener.getsockname()[1], flush=True)

    def finish(*_):
        with lock:
            out.write(json.dumps({"most_open": state["most_open"]}) + "\n")
            out.flush()
        os._exit(0)

    signal.signal(signal.SIGTERM, finish)
    threading.Thread(target=lambda: (sys.stdin.read(), finish()), daemon=True).start()
    # SIGTERM may reach another thread, which would leave this one blocked in accept for
    # ever: waking up now and then lets the handler run here.
    listener.settimeout(0.1)
    index = 0
    while True:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        conn.settimeout(None)
        with opened:
            state["open"] += 1
            opened.notify_all()
        script = scripts[min(index, len(scripts) - 1)]
        threading.Thread(target=serve, args=(conn, index, script, out), daemon=True).start()
        index += 1


if __name__ == "__main__":
    main()
