"""End-to-end test support: the emulator as a child process, and velm runs against it.

A test class derives from VelmTestCase. The emulator starts once per class (HTTPS with a
throw-away CA unless `use_https` is False) and is reset before every test; every test gets its
own HOME and XDG_CONFIG_HOME, and every velm run is captured so that `assert_no_secrets` can
check all output and configuration files."""

import atexit
import json
import os
import re
import selectors
import shlex
import shutil
import signal
import ssl
import stat
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
EMULATOR_SCRIPT = os.path.join(HERE, "emulator.py")
FAKE_BROWSER = os.path.join(HERE, "fake_browser.py")
STARTUP_TIMEOUT_SECONDS = 30
# How long one velm run may take before the test fails with what it was doing.
DEFAULT_TIMEOUT_SECONDS = 60
# Under wine, the time the launcher has after that to show a stalled run's threads.
REPORT_SECONDS = 40


_certificate_directory = None


def shared_certificate_directory():
    """One throw-away CA per test process: making keys is the slowest part of a start."""
    global _certificate_directory
    if _certificate_directory is None:
        _certificate_directory = tempfile.mkdtemp(prefix="velm-e2e-ca-")
        atexit.register(shutil.rmtree, _certificate_directory, True)
    return _certificate_directory


def velm_binary():
    return os.environ.get("VELM_BINARY") or os.path.normpath(
        os.path.join(HERE, "..", "..", "build", "velm")
    )


def velm_command():
    """The words that start velm, before its arguments: $VELM_COMMAND split like a shell line
    (for example "wine64 build-windows/tests/e2e_wine_launcher.exe build-windows/velm.exe"),
    else $VELM_BINARY, else the Linux build."""
    command = os.environ.get("VELM_COMMAND")
    return shlex.split(command) if command else [velm_binary()]


# velm.exe runs under wine: the configuration directory comes from APPDATA, and what only POSIX
# systems have (file modes, terminals, xdg-open) is not there.
WINDOWS = velm_command()[-1].lower().endswith(".exe")


def windows_path(path):
    """A path of this machine as wine's Z: drive shows it."""
    return "Z:" + path.replace("/", "\\")


def skip_on_windows(reason):
    return unittest.skipIf(WINDOWS, "Windows build: " + reason)


class ApiReply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.raw = body
        self.text = body.decode("utf-8", "replace")
        try:
            self.json = json.loads(self.text) if self.text else None
        except ValueError:
            self.json = None

    def __repr__(self):
        return "ApiReply(%d, %r)" % (self.status, self.text[:200])


class EmulatorProcess:
    """The emulator in a child process, with helpers for its control API and its service API."""

    def __init__(self, https=True):
        self.https = https
        self.process = None
        self.directory = None

    def start(self):
        self.directory = tempfile.mkdtemp(prefix="velm-e2e-emulator-")
        command = [sys.executable, EMULATOR_SCRIPT, "--exit-on-stdin-eof"]
        if self.https:
            command += ["--https", "--cert-dir", shared_certificate_directory()]
        else:
            command += ["--http"]
        self.stderr_path = os.path.join(self.directory, "emulator.stderr")
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(
                command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr
            )
        ready = self._read_ready_line()
        listener = ready["https" if self.https else "http"]
        self.origin = listener["origin"]
        self.localhost_origin = listener["localhostOrigin"]
        self.port = listener["port"]
        self.ca_file = ready.get("caFile")
        self._ssl = ssl.create_default_context(cafile=self.ca_file) if self.https else None
        return self

    def _read_ready_line(self):
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        if not selector.select(STARTUP_TIMEOUT_SECONDS):
            self.stop()
            raise RuntimeError("the emulator did not become ready")
        line = self.process.stdout.readline()
        if not line:
            error = self.stderr_text()
            self.stop()
            raise RuntimeError("the emulator failed to start: " + error)
        return json.loads(line)

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process.stdin.close()
            self.process.stdout.close()
            self.process = None
        if self.directory:
            shutil.rmtree(self.directory, ignore_errors=True)
            self.directory = None

    def stderr_text(self):
        """What the emulator wrote to stderr: tracebacks of its own faults."""
        with open(self.stderr_path, "rb") as stderr:
            return stderr.read().decode("utf-8", "replace")

    # --- raw HTTP -------------------------------------------------------------------------

    def request(self, method, path, body=None, headers=None, raw_body=None, timeout=30):
        """One request to the emulator; returns an ApiReply for every status."""
        data = raw_body
        all_headers = {"Accept": "application/json"}
        if body is not None:
            data = json.dumps(body).encode("utf-8")
            all_headers["Content-Type"] = "application/json"
        all_headers.update(headers or {})
        request = urllib.request.Request(
            self.origin + path, data=data, method=method, headers=all_headers
        )
        try:
            with urllib.request.urlopen(request, context=self._ssl, timeout=timeout) as response:
                return ApiReply(response.status, dict(response.headers), response.read())
        except urllib.error.HTTPError as error:
            return ApiReply(error.code, dict(error.headers), error.read())

    def api(self, method, path, body=None, token=None, workspace=None, headers=None):
        """A service API call as a signed-in client makes it."""
        all_headers = {}
        if token is not None:
            all_headers["Authorization"] = "Bearer " + token
            all_headers["velmora-token"] = token
        if workspace is not None:
            all_headers["velmora-workspace-id"] = workspace
        all_headers.update(headers or {})
        return self.request(method, path, body, all_headers)

    def control(self, method, path, body=None):
        reply = self.request(method, "/__emulator" + path, body)
        if reply.status >= 300:
            raise RuntimeError("emulator control %s %s failed: %r" % (method, path, reply))
        return reply.json

    # --- control API ----------------------------------------------------------------------

    def reset(self):
        self.control("POST", "/reset")

    def create_user(self, name="Ada Lovelace", email="ada@example.com", handle="ada",
                    password="correct horse battery staple"):
        """A user with a personal workspace and organization. Returns a dict with "user",
        "token", "workspaceId", "organizationId" and the "password" used."""
        created = self.control(
            "POST", "/users", {"name": name, "email": email, "handle": handle, "password": password}
        )
        return dict(created, password=password)

    def seed(self, collection, records, workspace_id=None, organization_id=None):
        body = {"collection": collection, "records": records}
        if workspace_id is not None:
            body["workspaceId"] = workspace_id
        if organization_id is not None:
            body["organizationId"] = organization_id
        return self.control("POST", "/seed", body)["records"]

    def stored(self, collection):
        return self.control("GET", "/state/" + collection)

    def requests(self):
        return self.control("GET", "/requests")

    def clear_requests(self):
        self.control("DELETE", "/requests")

    def stats(self):
        """{"connections": accepted connections, "requests": logged requests}."""
        return self.control("GET", "/stats")

    def add_fault(self, **fault):
        """Arms a fault for the next `count` requests matching `path` (or `pathPrefix`) and
        `method`: `status` with `body`, `delayMs`, `drop` (True or "partial"), `headers`,
        `contentEncoding` ("gzip"/"deflate"), `chunked`, `close`, `raw` (bytes sent as the
        whole answer, then the connection is dropped)."""
        self.control("POST", "/faults", fault)

    def publish_release(self, manifest=None, raw_body=None, path=None, status=200):
        body = {"status": status}
        if raw_body is not None:
            body["rawBody"] = raw_body
        else:
            body["manifest"] = manifest
        if path is not None:
            body["path"] = path
        self.control("PUT", "/release", body)

    def browser_login_settings(self, **settings):
        return self.control("PUT", "/browser-login", settings)

    def approve_browser_login(self, email, authorization_code=None, deny=False):
        body = {"email": email, "deny": deny}
        if authorization_code is not None:
            body["authorizationCode"] = authorization_code
        return self.control("POST", "/approve", body)


# Under wine every velm run is traced (VELM_DEBUG) unless the test sets VELM_DEBUG itself: the
# trace lines are taken out of stderr before the test sees it, and shown when the run stalls.
TRACE_PREFIX = "velm debug: "
# What the launcher prints about a program that overran its time (e2e_wine_launcher.cpp).
LAUNCHER_PREFIX = "e2e launcher: "
STALLED_STATUS = 124


# A trace line is written whole, but may follow a prompt that has no line end of its own.
TRACE_LINE = re.compile(re.escape(TRACE_PREFIX) + r"[^\n]*\n")


def split_trace(stderr):
    """The stderr text without trace lines, and the trace lines."""
    return TRACE_LINE.sub("", stderr), "".join(TRACE_LINE.findall(stderr))


class VelmResult:
    def __init__(self, args, completed, strip_trace=False):
        self.args = args
        self.stdout = completed.stdout.decode("utf-8", "replace")
        self.stderr = completed.stderr.decode("utf-8", "replace")
        self.trace = ""
        if strip_trace:
            self.stderr, self.trace = split_trace(self.stderr)
        self.status = completed.returncode

    def __repr__(self):
        return "velm %s -> %d\nstdout: %s\nstderr: %s" % (
            " ".join(self.args), self.status, self.stdout, self.stderr
        )


class EmulatorTestCase(unittest.TestCase):
    """Starts one emulator for the class (HTTPS unless `use_https` is False) and resets it
    before every test."""

    use_https = True
    emulator = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.emulator = EmulatorProcess(https=cls.use_https).start()

    @classmethod
    def tearDownClass(cls):
        if cls.emulator is not None:
            cls.emulator.stop()
            cls.emulator = None
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        self.emulator.reset()


class VelmTestCase(EmulatorTestCase):
    def setUp(self):
        super().setUp()
        self.sandbox = tempfile.mkdtemp(prefix="velm-e2e-")
        self.addCleanup(shutil.rmtree, self.sandbox, True)
        self.home = os.path.join(self.sandbox, "home")
        self.config_home = os.path.join(self.sandbox, "config")
        self.work_dir = os.path.join(self.sandbox, "work")  # test inputs; not checked for secrets
        self.browser_log = os.path.join(self.sandbox, "browser.log")
        for directory in (self.home, self.config_home, self.work_dir):
            os.makedirs(directory)
        self.captured = []

    @property
    def local_app_data(self):
        """Where velm.exe keeps its cache, below HOME."""
        return os.path.join(self.home, "AppData", "Local")

    @property
    def config_dir(self):
        return os.path.join(self.config_home, "Velm")

    def base_environment(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "LANG": "C.UTF-8",
            "VELMORA_SERVER_URL": self.emulator.origin,
            "VELM_RELEASE_SERVER_URL": self.emulator.origin,
            "VELM_BROWSER": FAKE_BROWSER,
            "VELM_E2E_BROWSER_LOG": self.browser_log,
            "VELM_E2E_CONTROL_URL": self.emulator.origin,
        }
        if WINDOWS:
            # The launcher ends a run that stalls, and shows where its threads were waiting.
            env["VELM_E2E_TIMEOUT_MS"] = str(DEFAULT_TIMEOUT_SECONDS * 1000)
            # The launcher hands these two to velm.exe; wine itself would give it the prefix's.
            env["VELM_E2E_APPDATA"] = windows_path(self.config_home)
            env["VELM_E2E_USERPROFILE"] = windows_path(self.home)
            env["VELM_E2E_LOCALAPPDATA"] = windows_path(self.local_app_data)
            env["WINEDEBUG"] = "-all"
            for name in ("WINEPREFIX", "WINELOADER", "WINESERVER"):
                if name in os.environ:
                    env[name] = os.environ[name]
        if self.emulator.https:
            env["SSL_CERT_FILE"] = self.emulator.ca_file
            env["VELM_E2E_CA_FILE"] = self.emulator.ca_file
        else:
            env["VELMORA_ALLOW_INSECURE_HTTP"] = "1"
        return env

    def velm(self, *args, stdin=None, env=None, timeout=DEFAULT_TIMEOUT_SECONDS):
        """Runs velm with the arguments; `env` entries are added to (or, when None, removed
        from) the base environment. Returns a VelmResult; a run that does not end within
        `timeout` seconds fails the test with what velm was doing."""
        environment = self.base_environment()
        strip_trace = WINDOWS and "VELM_DEBUG" not in (env or {})
        if strip_trace:
            environment["VELM_DEBUG"] = "1"
        if WINDOWS:
            # The launcher ends a stalled run at `timeout`; the wait below leaves it the time
            # to report where the run's threads were waiting.
            environment["VELM_E2E_TIMEOUT_MS"] = str(timeout * 1000)
        for key, value in (env or {}).items():
            if value is None:
                environment.pop(key, None)
            else:
                environment[key] = value
        if not os.access(velm_command()[-1], os.X_OK):
            self.fail("velm is not built at %s (set VELM_BINARY or VELM_COMMAND)"
                      % velm_command()[-1])
        data = stdin.encode("utf-8") if isinstance(stdin, str) else stdin
        # Under wine velm.exe is a child of the launcher; its own session lets a stalled run be
        # ended as a whole, whichever of them holds the pipes.
        process = subprocess.Popen(
            [*velm_command(), *args],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=environment,
            cwd=self.work_dir,
            start_new_session=WINDOWS,
        )
        stalled = False
        try:
            stdout, stderr = process.communicate(data if data is not None else b"",
                                                 timeout=timeout + REPORT_SECONDS if WINDOWS
                                                 else timeout)
        except subprocess.TimeoutExpired:
            stalled = True
            if WINDOWS:
                os.killpg(process.pid, signal.SIGKILL)
            else:
                process.kill()
            try:
                stdout, stderr = process.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                stdout, stderr = b"", b"(its output stayed open after it was killed)\n"
        completed = subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)
        result = VelmResult(list(args), completed, strip_trace)
        self.captured.append(result)
        if stalled or (WINDOWS and result.status == STALLED_STATUS
                       and LAUNCHER_PREFIX in result.stderr):
            self.fail("velm %s did not end within %d s.\nstderr:\n%s\ntrace:\n%s"
                      % (" ".join(args), timeout, result.stderr, result.trace or "(none)\n"))
        return result

    def browser_addresses(self):
        """The addresses velm handed to the browser, in order."""
        if not os.path.exists(self.browser_log):
            return []
        with open(self.browser_log) as log:
            return [line.rstrip("\n") for line in log]

    def new_user(self, **fields):
        """A user created through the emulator (not through velm), with its token."""
        return self.emulator.create_user(**fields)

    def assert_owner_only(self, path):
        """The file is readable and writable by its owner only. On Windows the roaming profile
        directory is private to its user and files carry no mode of their own."""
        if not WINDOWS:
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)

    def assert_no_secrets(self, *secrets):
        """No secret appears in any captured stream of this test, nor in any file under HOME and
        XDG_CONFIG_HOME except credentials.json."""
        places = []
        for result in self.captured:
            places.append(("stdout of velm " + " ".join(result.args), result.stdout))
            places.append(("stderr of velm " + " ".join(result.args), result.stderr))
        for root in (self.home, self.config_home):
            for directory, _, files in os.walk(root):
                for name in files:
                    if name == "credentials.json":
                        continue
                    path = os.path.join(directory, name)
                    with open(path, "rb") as stored:
                        places.append((path, stored.read().decode("utf-8", "replace")))
        for secret in secrets:
            self.assertTrue(secret, "an empty secret cannot be checked")
            for where, text in places:
                self.assertNotIn(secret, text, "a secret leaked into " + where)
