"""Debian's tinyproxy on loopback for the end-to-end tests, optionally asking for Basic
credentials. Started per test and stopped in its cleanup."""

import os
import shutil
import socket
import subprocess
import tempfile
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class TinyProxy:
    def __init__(self, credentials=None):
        """`credentials`: (user, password) the proxy asks for, or None for an open proxy."""
        self.credentials = credentials
        self.port = free_port()
        self.directory = tempfile.mkdtemp(prefix="velm-tinyproxy-")
        self.log_path = os.path.join(self.directory, "tinyproxy.log")
        self.process = None

    @staticmethod
    def available():
        return shutil.which("tinyproxy") is not None

    @property
    def address(self):
        return "127.0.0.1:%d" % self.port

    def start(self):
        config = os.path.join(self.directory, "tinyproxy.conf")
        with open(config, "w") as out:
            out.write("Port %d\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n" % self.port)
            out.write('LogLevel Connect\nLogFile "%s"\n' % self.log_path)
            if self.credentials:
                out.write("BasicAuth %s %s\n" % self.credentials)
        self.process = subprocess.Popen(["tinyproxy", "-d", "-c", config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return self
            except OSError:
                time.sleep(0.05)
        self.stop()
        raise RuntimeError("tinyproxy did not start")

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(timeout=5)
            self.process = None
        shutil.rmtree(self.directory, True)

    def log(self):
        try:
            with open(self.log_path) as log:
                return log.read()
        except OSError:
            return ""

    def url(self, with_credentials=True):
        if self.credentials and with_credentials:
            return "http://%s:%s@%s" % (self.credentials[0], self.credentials[1], self.address)
        return "http://" + self.address
