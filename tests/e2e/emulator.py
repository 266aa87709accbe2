"""Runs the Velmora service emulator on 127.0.0.1 until it is signalled to stop.

    python3 emulator.py [--https --cert-dir DIR] [--http]

With --https the server speaks TLS with a certificate from DIR (made there on first use by
certificates.py); --http adds (or, alone, is) a plain listener. Both share one state. When ready
it prints one JSON line on stdout, for example
    {"ready": true, "https": {"port": 4711, "origin": "https://127.0.0.1:4711", ...}, "caFile": ...}
"""

import argparse
import json
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from certificates import make_certificates  # noqa: E402
from velmora_emulator.http_server import Emulator, Server, tls_context  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--https", action="store_true", help="serve TLS")
    parser.add_argument("--http", action="store_true", help="serve plain HTTP")
    parser.add_argument("--cert-dir", help="directory of the test CA and server certificate")
    parser.add_argument(
        "--exit-on-stdin-eof", action="store_true", help="stop when stdin closes (parent gone)"
    )
    options = parser.parse_args()
    if options.https and not options.cert_dir:
        parser.error("--https needs --cert-dir")

    emulator = Emulator()
    servers = {}
    ready = {"ready": True, "pid": os.getpid()}
    if options.https:
        ca_file, certificate, key = make_certificates(options.cert_dir)
        servers["https"] = Server(emulator, tls_context(certificate, key)).start()
        ready["caFile"] = ca_file
    if options.http or not options.https:
        servers["http"] = Server(emulator).start()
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
