"""Dual-stack connect, end to end: in a network namespace of its own (unshare -rnm) with its own
hosts file, a name resolves to ::1 first while only 127.0.0.1 serves. velm must fall back to
127.0.0.1 when ::1 refuses, and when ::1 stays silent. Exits 77 (skipped) where unshare is not
permitted. Run by ctest with the path of velm as its argument."""

import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

SKIP = 77
VELM = os.environ.get("VELM_BINARY", "")
HOSTS = "::1 dual.test\n127.0.0.1 dual.test\n"


def serve_forever(listener):
    """Answers every request on `listener` with 200 and closes the connection."""
    def answer(conn):
        with conn:
            conn.recv(65536)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")

    def loop():
        while True:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=answer, args=(conn,), daemon=True).start()
    threading.Thread(target=loop, daemon=True).start()


def silent_listener(port):
    """A listener on [::1]:port whose accept queue is full, so that further connects get no
    answer at all (their SYNs are dropped)."""
    listener = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    listener.bind(("::1", port))
    listener.listen(0)
    fillers = []
    for _ in range(4):
        filler = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
        filler.setblocking(False)
        try:
            filler.connect(("::1", port))
        except BlockingIOError:
            pass
        fillers.append(filler)
    return listener, fillers


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run_velm(port):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": tempfile.mkdtemp(),
           "VELMORA_ALLOW_INSECURE_HTTP": "1", "VELM_DEBUG": "1"}
    env["XDG_CONFIG_HOME"] = env["HOME"]
    return subprocess.run([VELM, "status", "--server", "http://dual.test:%d" % port],
                          capture_output=True, text=True, env=env, timeout=60)


def trace_of(result):
    return [line[len("velm debug: "):] for line in result.stderr.splitlines()
            if line.startswith("velm debug: ")]


class DualStackTest(unittest.TestCase):
    def run_against_ipv4_listener(self, port):
        """Serves on 127.0.0.1 only, runs velm and returns its trace."""
        listener = socket.create_server(("127.0.0.1", port))
        self.addCleanup(listener.close)
        serve_forever(listener)
        result = run_velm(port)
        self.assertEqual(result.returncode, 0, result.stderr)
        return trace_of(result)

    def test_resolution_order_is_as_the_hosts_file_says(self):
        addresses = [entry[4][0] for entry in
                     socket.getaddrinfo("dual.test", 80, 0, socket.SOCK_STREAM)]
        self.assertEqual(addresses, ["::1", "127.0.0.1"])

    def test_refused_first_address_falls_back_to_the_second(self):
        port = free_port()
        trace = self.run_against_ipv4_listener(port)
        tried = [line for line in trace if line.startswith("connect")]
        self.assertEqual(tried, ["connect [::1]:%d" % port,
                                 "connect [::1]:%d failed: refused" % port,
                                 "connect 127.0.0.1:%d" % port,
                                 "connected to 127.0.0.1:%d" % port])

    def test_silent_first_address_is_overtaken_by_the_second(self):
        port = free_port()
        silent, fillers = silent_listener(port)
        self.addCleanup(silent.close)
        for filler in fillers:
            self.addCleanup(filler.close)
        trace = self.run_against_ipv4_listener(port)
        self.assertIn("connect [::1]:%d" % port, trace)
        self.assertIn("connected to 127.0.0.1:%d" % port, trace)
        self.assertNotIn("connect [::1]:%d failed: refused" % port, trace)

    def test_every_address_refused_names_them_all(self):
        port = free_port()
        result = run_velm(port)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Velmora at http://dual.test:%d returned HTTP 0 (connection refused by "
                      "[::1]:%d and 127.0.0.1:%d)\n" % (port, port, port), result.stderr)


def enter_namespace():
    """Re-runs this script in a new user, network and mount namespace; answers its status."""
    try:
        probe = subprocess.run(["unshare", "-rnm", "true"], capture_output=True, text=True)
    except FileNotFoundError:
        print("SKIP: unshare is not installed")
        return SKIP
    if probe.returncode != 0:
        print("SKIP: unshare -rnm is not permitted here: " + probe.stderr.strip())
        return SKIP
    hosts = tempfile.NamedTemporaryFile("w", suffix=".hosts", delete=False)
    hosts.write(HOSTS)
    hosts.close()
    inner = ("ip link set lo up && mount --bind %s /etc/hosts && exec %s %s --inside"
             % (hosts.name, sys.executable, os.path.abspath(__file__)))
    try:
        return subprocess.run(["unshare", "-rnm", "sh", "-c", inner]).returncode
    finally:
        os.unlink(hosts.name)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] != "--inside":
        VELM = os.path.abspath(sys.argv[1])
        os.environ["VELM_BINARY"] = VELM
        sys.argv = sys.argv[:1]
    if len(sys.argv) > 1 and sys.argv[1] == "--inside":
        sys.argv = sys.argv[:1]
        unittest.main()
    else:
        sys.exit(enter_namespace())
