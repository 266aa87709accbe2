"""Runs the Velmora service emulator on 127.0.0.1 until it is signalled to stop.

    python3 emulator.py [--https --cert-dir DIR] [--http] [--port PORT] [--demo]

With --https the server speaks TLS with a certificate from DIR (made there on first use by
certificates.py); --http adds (or, alone, is) a plain listener. Both share one state. --port
puts the first listener (HTTPS when given) on that port instead of a free one. --demo fills the
service with demo data (velmora_emulator/demo.py) for a user with a password made for this run.
When ready it prints one JSON line on stdout, for example
    {"ready": true, "https": {"port": 4711, "origin": "https://127.0.0.1:4711", ...}, "caFile": ...,
     "demo": {"email": ..., "password": ..., "workspace": ...}}
"""

import argparse
import errno
import json
import os
import secrets
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from certificates import make_certificates  # noqa: E402
from velmora_emulator import demo  # noqa: E402
from velmora_emulator.http_server import Emulator, Server, tls_context  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--https", action="store_true", help="serve TLS")
    parser.add_argument("--http", action="store_true", help="serve plain HTTP")
    parser.add_argument("--cert-dir", help="directory of the test CA and server certificate")
    parser.add_argument("--port", type=int, default=0, help="port of the first listener")
    parser.add_argument("--demo", action="store_true", help="seed demo data")
    parser.add_argument(
        "--exit-on-stdin-eof", action="store_true", help="stop when stdin closes (parent gone)"
    )
    options = parser.parse_args()
    if options.https and not options.cert_dir:
        parser.error("--https needs --cert-dir")
    if not 0 <= options.port <= 65535:
        parser.error("--port must be between 0 and 65535")

    emulator = Emulator()
    servers = {}
    ready = {"ready": True, "pid": os.getpid()}
    port = options.port
    try:
        if options.https:
            ca_file, certificate, key = make_certificates(options.cert_dir)
            servers["https"] = Server(emulator, tls_context(certificate, key), port=port)
            ready["caFile"] = ca_file
            port = 0
        if options.http or not options.https:
            servers["http"] = Server(emulator, port=port)
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            raise
        print("emulator: port %d is already in use" % options.port, file=sys.stderr)
        sys.exit(1)
    if options.demo:
        ready["demo"] = demo.seed(emulator, secrets.token_urlsafe(12))
    for server in servers.values():
        server.start()
        emulator.state.outage_hooks.append(server.outage)
    for scheme, server in servers.items():
        ready[scheme] = server.describe()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    if options.exit_on_stdin_eof:
        threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
    print(json.dumps(ready), flush=True)
    stop.wait()
    for server in servers.values():
        server.stop()


if __name__ == "__main__":
    main()
