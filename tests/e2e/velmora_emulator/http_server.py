"""HTTP/1.1 listeners (plain or TLS) that feed requests to the service routes.

Every connection is served by its own thread with keep-alive, as the client pools connections.
The TLS handshake runs in that thread too, so a client that never completes it cannot stall
the accept loop."""

import gzip
import http.server
import socket
import sys
import ssl
import threading
import time
import traceback
import zlib

from . import (
    routes_access,
    routes_auth,
    routes_control,
    routes_deployment,
    routes_groups,
    routes_organizations,
    routes_pipelines,
    routes_projects,
    routes_runs,
    routes_service,
    routes_workspaces,
)
from .router import Reply, Request, Router, ServiceError
from .state import State, now_text

API_FAMILIES = (
    routes_service,
    routes_auth,
    routes_workspaces,
    routes_organizations,
    routes_access,
    routes_projects,
    routes_pipelines,
    routes_groups,
    routes_deployment,
    routes_runs,
)


class Emulator:
    """The service: state, API routes and control routes, independent of any socket."""

    def __init__(self):
        self.state = State()
        self.api = Router()
        for family in API_FAMILIES:
            family.register(self.api, self.state)
        self.control = Router()
        routes_control.register(self.control, self.state)

    def dispatch(self, request):
        try:
            if request.raw_path.startswith(routes_control.PREFIX + "/"):
                handler, params = self.control.route(request.method, request.raw_path)
                return handler(request, **params)
            release = routes_service.release_reply(self.state, request)
            if release is not None:
                return release
            handler, params = self.api.route(request.method, request.raw_path)
            return handler(request, **params)
        except ServiceError as error:
            return Reply(error.status, error.body)
        except Exception as error:  # a fault of the emulator: answer, and show it on stderr
            traceback.print_exc()
            return Reply(500, {"message": "emulator error: %r" % (error,)})

    def record(self, request, fault):
        if request.raw_path.startswith(routes_control.PREFIX + "/"):
            return
        body_text = request.body.decode("utf-8", "replace")
        with self.state.lock:
            self.state.requests.append(
                {
                    "method": request.method,
                    "path": request.target,
                    "headers": dict(request.headers.items()),
                    "headerList": [[name, value] for name, value in request.headers.items()],
                    "body": body_text,
                    "tls": request.secure,
                    "faulted": fault is not None,
                    "at": now_text(),
                }
            )


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VelmoraEmulator/1"
    timeout = 60  # idle keep-alive connections are closed after this many seconds

    def setup(self):
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(self.timeout)
            self.request.do_handshake()
        super().setup()
        with self.server.emulator.state.lock:
            self.server.emulator.state.connections += 1
            self.server.open_connections.add(self.connection)

    def finish(self):
        with self.server.emulator.state.lock:
            self.server.open_connections.discard(self.connection)
        super().finish()

    def version_string(self):
        return self.server_version

    def log_message(self, format, *args):
        pass  # the request log is kept in memory; stderr stays quiet

    def do_GET(self):
        self._serve()

    do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_OPTIONS = do_GET

    def _read_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _serve(self):
        emulator = self.server.emulator
        body = self._read_body()
        request = Request(self.command, self.path, self.headers, body, self.server.secure)
        is_control = request.raw_path.startswith(routes_control.PREFIX + "/")
        fault = None if is_control else routes_control.take_fault(emulator.state, request)
        emulator.record(request, fault)
        if fault and fault.get("delayMs"):
            time.sleep(fault["delayMs"] / 1000.0)
        if fault and fault.get("drop") in (True, "immediate"):
            self._drop()
            return
        if fault and "raw" in fault:
            self.wfile.write(fault["raw"].encode("latin-1"))
            self.wfile.flush()
            self._drop()
            return
        if fault and "status" in fault:
            reply = _fault_reply(fault)
        else:
            reply = emulator.dispatch(request)
        for name, value in ((fault or {}).get("headers") or {}).items():
            reply.headers[name] = value
        self._write(reply, fault or {})

    def _drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _write(self, reply, fault):
        payload = reply.payload()
        encoding = fault.get("contentEncoding")
        if encoding == "gzip":
            payload = gzip.compress(payload)
        elif encoding == "deflate":
            compressor = zlib.compressobj(wbits=-15)
            payload = compressor.compress(payload) + compressor.flush()
        self.send_response(reply.status)
        no_body = reply.status in (204, 304) or 100 <= reply.status < 200
        if payload or not no_body:
            self.send_header("Content-Type", reply.content_type)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        chunked = fault.get("chunked", False) and not no_body
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif not no_body:
            self.send_header("Content-Length", str(len(payload)))
        for name, value in reply.headers.items():
            self.send_header(name, value)
        if fault.get("drop") == "partial":
            self.end_headers()
            self.wfile.write(payload[: len(payload) // 2])
            self.wfile.flush()
            self._drop()
            return
        if fault.get("close"):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command == "HEAD" or no_body:
            return
        if chunked:
            for start in range(0, len(payload), 7):
                piece = payload[start : start + 7]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(payload)


def _fault_reply(fault):
    body = fault.get("body")
    if isinstance(body, str):
        return Reply(fault["status"], raw=body, content_type=fault.get("contentType", "text/plain"))
    return Reply(fault["status"], body)


class Listener(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # Coming back after an outage, the port still has the old connections closing. On Linux the
    # option never lets two listeners share a port, so a port in use is still found; elsewhere
    # it would, so it stays off there.
    allow_reuse_address = sys.platform.startswith("linux")

    def __init__(self, emulator, address, family=socket.AF_INET, tls_context=None):
        self.address_family = family
        self.emulator = emulator
        self.tls_context = tls_context
        self.secure = tls_context is not None
        self.open_connections = set()
        super().__init__(address, _Handler)

    def cut_connections(self):
        with self.emulator.state.lock:
            connections = list(self.open_connections)
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def get_request(self):
        sock, address = super().get_request()
        if self.tls_context is not None:
            sock = self.tls_context.wrap_socket(
                sock, server_side=True, do_handshake_on_connect=False
            )
        return sock, address

    def handle_error(self, request, client_address):
        pass  # failed handshakes and peers that hang up are part of the tests


def tls_context(certificate, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(certificate, key)
    return context


class Server:
    """One emulator behind a listener on 127.0.0.1 (and on ::1 at the same port when it can),
    so that both "127.0.0.1" and "localhost" reach it."""

    def __init__(self, emulator, tls=None, port=0):
        self.emulator = emulator
        self.scheme = "https" if tls else "http"
        self.tls = tls
        self._listen(port)
        self.threads = []

    def _listen(self, port):
        self.listeners = [Listener(self.emulator, ("127.0.0.1", port), tls_context=self.tls)]
        self.port = self.listeners[0].server_address[1]
        try:
            self.listeners.append(
                Listener(self.emulator, ("::1", self.port), socket.AF_INET6, self.tls))
        except OSError:
            pass  # no IPv6 loopback here; "localhost" then only works if it maps to 127.0.0.1

    def outage(self, seconds):
        """Soon after the reply to the request that asked for it: the listeners close and every
        open connection is cut, as when the service goes away; after `seconds` they listen
        again on the same port, with the state as it was."""
        def run():
            time.sleep(0.2)
            listeners = self.listeners
            for listener in listeners:
                listener.shutdown()
                listener.server_close()
                listener.cut_connections()
            time.sleep(seconds)
            self._listen(self.port)
            self.start()

        threading.Thread(target=run, daemon=True).start()

    def start(self):
        for listener in self.listeners:
            thread = threading.Thread(target=listener.serve_forever, args=(0.1,), daemon=True)
            thread.start()
            self.threads.append(thread)
        return self

    def stop(self):
        for listener in self.listeners:
            listener.shutdown()
            listener.server_close()

    def describe(self):
        return {
            "port": self.port,
            "origin": "%s://127.0.0.1:%d" % (self.scheme, self.port),
            "localhostOrigin": "%s://localhost:%d" % (self.scheme, self.port),
        }
