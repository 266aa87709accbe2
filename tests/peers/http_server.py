#!/usr/bin/env python3
"""Loopback HTTP/1.1 peer for the engine's tests.

Listens on 127.0.0.1 (port from argv[1], default 0 = chosen by the OS), prints the port
on stdout once it accepts connections, and serves until stdin closes or it is killed.
The request path picks the behaviour, so one server covers every case:

  /echo                    200, JSON of method, path, headers and body
  /json?size=N             200 with an N-byte body (default 64)
  /close                   200 with "Connection: close", then closes
  /chunked                 200, chunked body "hello, chunked world" in three chunks
  /gzip                    200, gzip-encoded "compressed payload"
  /eof                     200 without length; the body ends when the server closes
  /cut                     Content-Length 100, sends 50 bytes, closes
  /hang                    reads the request, never answers
  /trickle?ms=N            sends "HTTP/1.1 200 OK..." one byte every N ms
  /redirect?status=S&to=L  status S with "Location: L" (L may be empty: no header)
  /chain?n=K&delay=MS      after MS ms, 302 to /chain?n=K-1 until K is 0, then 200
  /garbage[?hold]          non-HTTP bytes, then closes (with hold: keeps the connection open)
  /badchunk[?hold]         a chunked head with an unreadable chunk size, then closes (or holds)
  /reset                   reads the request, resets the connection
  /halfclose               sends half a head, shuts down its sending side, stays open
  /overlong                announces 5 body bytes and sends 12
  /hugelength              announces 2^63 body bytes, sends 5 and keeps the connection open
  /unsolicited             answers, then sends a second response nobody asked for

Every response carries "X-Connection: <n>", the ordinal of the TCP connection it was
sent on, so tests can tell reuse from new connections.
"""

import gzip
import itertools
import json
import socket
import struct
import sys
import threading
import time
import urllib.parse

connection_ids = itertools.count(1)


def read_request(conn, buffer):
    """Returns (method, target, headers, body, rest) or None when the peer closed."""
    while b"\r\n\r\n" not in buffer:
        data = conn.recv(65536)
        if not data:
            return None
        buffer += data
    head, _, rest = buffer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    method, target, _ = (lines[0].split(" ", 2) + ["", ""])[:3]
    headers = []
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.append((name, value.strip()))
    length = 0
    for name, value in headers:
        if name.lower() == "content-length":
            length = int(value)
    while len(rest) < length:
        data = conn.recv(65536)
        if not data:
            return None
        rest += data
    return method, target, headers, rest[:length], rest[length:]


def response(status, reason, body=b"", headers=(), length=True):
    lines = [f"HTTP/1.1 {status} {reason}"]
    lines += [f"{name}: {value}" for name, value in headers]
    if length:
        lines.append(f"Content-Length: {len(body)}")
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body


def serve_connection(conn):
    conn_id = next(connection_ids)
    tag = ("X-Connection", str(conn_id))
    buffer = b""
    with conn:
        while True:
            request = read_request(conn, buffer)
            if request is None:
                return
            method, target, headers, body, buffer = request
            url = urllib.parse.urlsplit(target)
            query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
            path = url.path
            if path == "/echo":
                document = {
                    "method": method,
                    "path": target,
                    "headers": [[n, v] for n, v in headers],
                    "body": body.decode("latin-1"),
                }
                payload = json.dumps(document).encode()
                conn.sendall(response(200, "OK", payload, [tag, ("Content-Type", "application/json")]))
            elif path == "/json":
                size = int(query.get("size", "64"))
                payload = (b'{"data":"' + b"x" * max(size - 11, 0) + b'"}')[:size]
                conn.sendall(response(200, "OK", payload, [tag, ("Content-Type", "application/json")]))
            elif path == "/close":
                conn.sendall(response(200, "OK", b"bye", [tag, ("Connection", "close")]))
                return
            elif path == "/chunked":
                chunks = b"5;ext=1\r\nhello\r\n7\r\n, chunk\r\n8\r\ned world\r\n0\r\n\r\n"
                conn.sendall(response(200, "OK", chunks, [tag, ("Transfer-Encoding", "chunked")], length=False))
            elif path == "/gzip":
                payload = gzip.compress(b"compressed payload")
                conn.sendall(response(200, "OK", payload, [tag, ("Content-Encoding", "gzip")]))
            elif path == "/eof":
                conn.sendall(response(200, "OK", b"until the end", [tag], length=False))
                conn.shutdown(socket.SHUT_WR)
                return
            elif path == "/cut":
                conn.sendall(response(200, "OK", b"", [tag, ("Content-Length", "100")], length=False) + b"x" * 50)
                return
            elif path == "/hang":
                hang(conn)
                return
            elif path == "/trickle":
                delay = int(query.get("ms", "100")) / 1000.0
                for byte in response(200, "OK", b"slowly", [tag]):
                    conn.sendall(bytes([byte]))
                    time.sleep(delay)
            elif path == "/redirect":
                status = int(query.get("status", "302"))
                location = query.get("to", "")
                extra = [("Location", location)] if location else []
                conn.sendall(response(status, "Redirect", b"moved", [tag] + extra))
            elif path == "/chain":
                remaining = int(query.get("n", "0"))
                time.sleep(int(query.get("delay", "0")) / 1000.0)
                if remaining > 0:
                    location = f"/chain?n={remaining - 1}&delay={query.get('delay', '0')}"
                    conn.sendall(response(302, "Found", b"", [tag, ("Location", location)]))
                else:
                    conn.sendall(response(200, "OK", b"end of chain", [tag]))
            elif path == "/garbage":
                conn.sendall(b"\x00\x01garbage that is not HTTP\r\n\r\nmore garbage")
                if "hold" in query:
                    hang(conn)
                return
            elif path == "/badchunk":
                head = response(200, "OK", b"", [tag, ("Transfer-Encoding", "chunked")], length=False)
                conn.sendall(head + b"zz\r\nnot a chunk\r\n")
                if "hold" in query:
                    hang(conn)
                return
            elif path == "/reset":
                conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                return
            elif path == "/halfclose":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Le")
                conn.shutdown(socket.SHUT_WR)
                hang(conn)
                return
            elif path == "/closeidle":
                # Answers, then drops the connection the moment the next request arrives on it,
                # as a server closing an idle keep-alive connection just then would.
                conn.sendall(response(200, "OK", b"first", [tag]))
                if read_request(conn, buffer) is not None:
                    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                return
            elif path == "/overlong":
                conn.sendall(response(200, "OK", b"", [tag, ("Content-Length", "5")], length=False) + b"helloEXTRABYTES")
            elif path == "/hugelength":
                conn.sendall(response(200, "OK", b"", [tag, ("Content-Length", str(2**63))], length=False) + b"hello")
                hang(conn)
                return
            elif path == "/unsolicited":
                conn.sendall(response(200, "OK", b"asked", [tag]))
                time.sleep(0.05)
                conn.sendall(response(200, "OK", b"never asked", [tag]))
            else:
                conn.sendall(response(404, "Not Found", b"no such behaviour", [tag]))


def hang(conn):
    """Keeps the connection open, reading and discarding, until the client closes it."""
    try:
        while conn.recv(65536):
            pass
    except OSError:
        pass


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(128)

    def accept_loop():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=guarded, args=(conn,), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    print(listener.getsockname()[1], flush=True)
    # The test owning this process closes our stdin (or kills us) to stop it.
    sys.stdin.read()


def guarded(conn):
    try:
        serve_connection(conn)
    except OSError:
        pass


if __name__ == "__main__":
    main()
