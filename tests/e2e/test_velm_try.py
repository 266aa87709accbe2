"""scripts/try.sh: the local service with demo data, started and used as its printed lines say."""

import json
import os
import re
import selectors
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from harness import HERE, VelmTestCase

TRY_SCRIPT = os.path.normpath(os.path.join(HERE, "..", "..", "scripts", "try.sh"))
READY_TIMEOUT_SECONDS = 90


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class TryService:
    """scripts/try.sh in a child process; what it printed, parsed."""

    https = True

    def __init__(self, port):
        self.port = port
        self.process = None
        self.output = ""

    def start(self):
        self.process = subprocess.Popen(
            ["bash", TRY_SCRIPT, "--port", str(self.port)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            bufsize=0,  # unbuffered, so that the selector sees every line that arrives
        )
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        deadline = time.monotonic() + READY_TIMEOUT_SECONDS
        while "Press Ctrl-C" not in self.output:
            if not selector.select(max(0, deadline - time.monotonic())):
                self.stop()
                raise RuntimeError("try.sh printed no instructions:\n" + self.output)
            line = self.process.stdout.readline().decode("utf-8", "replace")
            if not line:
                raise RuntimeError("try.sh ended:\n" + self.output)
            self.output += line
        self.ca_file = self._printed(r"^export SSL_CERT_FILE=(\S+)$")
        self.config_home = self._printed(r"^export XDG_CONFIG_HOME=(\S+)$")
        self.origin = self._printed(r"^velm auth login --server (\S+) --email \S+$")
        self.email = self._printed(r"^velm auth login --server \S+ --email (\S+)$")
        self.password = self._printed(r"password: (\S+)$")
        return self

    def _printed(self, pattern):
        found = re.search(pattern, self.output, re.MULTILINE)
        if found is None:
            raise RuntimeError("try.sh did not print %r:\n%s" % (pattern, self.output))
        return found.group(1)

    def reset(self):
        """The demo data is what is being tried: it stays."""

    def interrupt(self):
        """Ctrl-C; returns the exit status and everything printed."""
        self.process.send_signal(signal.SIGINT)
        status = self.process.wait(30)
        self.output += self.process.stdout.read().decode("utf-8", "replace")
        self.process.stdout.close()
        self.process = None
        return status

    def stop(self):
        if self.process is not None:
            self.interrupt()


class TryScriptTest(VelmTestCase):
    @classmethod
    def setUpClass(cls):
        cls.emulator = TryService(free_port()).start()

    @classmethod
    def tearDownClass(cls):
        cls.emulator.stop()

    def sign_in(self):
        result = self.velm("auth", "login", "--server", self.emulator.origin,
                           "--email", self.emulator.email, "--password-stdin",
                           stdin=self.emulator.password + "\n")
        self.assertEqual(result.status, 0, result)
        result = self.velm("workspace", "use", "acme")
        self.assertEqual(result.status, 0, result)

    def names(self, *args):
        result = self.velm(*args, "--output", "json")
        self.assertEqual(result.status, 0, result)
        return sorted(record["name"] for record in json.loads(result.stdout))

    def test_signs_in_and_finds_the_demo_data(self):
        self.sign_in()
        self.assertEqual(self.names("workspace", "list"), ["Acme Platform", "Dana Demo (personal)"])
        self.assertEqual(self.names("project", "list"), ["api", "web"])
        self.assertEqual(self.names("pipeline", "list"), ["api-ci", "api-deploy", "web-ci"])
        self.assertEqual(self.names("variable-group", "list"), ["build-settings"])
        self.assertEqual(self.names("secret-group", "list"), ["deploy-credentials"])
        runs = self.velm("run", "list", "--output", "json")
        self.assertEqual(runs.status, 0, runs)
        seen = {(run["pipelineName"], run["executionNumber"]): run for run in json.loads(runs.stdout)}
        for key, status in ((("web-ci", 1), "SUCCESS"), (("web-ci", 2), "FAILED"),
                            (("api-ci", 1), "SUCCESS")):
            self.assertEqual(seen[key]["status"], status, key)
            reports = self.velm("run", "reports", seen[key]["id"])
            self.assertEqual(reports.status, 0, reports)
            self.assertIn("JUNIT", reports.stdout)
        self.assertIn(("api-ci", 2), seen)  # the run that goes on for a minute
        self.assert_no_secrets(self.emulator.password)

    # The seeded run's minute starts when it is first looked at; unittest runs tests in name
    # order, so this one comes before any other test lists the runs.
    def test_a_running_run_writes_log_lines_as_time_passes(self):
        self.sign_in()
        listed = self.velm("run", "list")
        running = [line for line in listed.stdout.splitlines() if "RUNNING" in line]
        self.assertEqual(len(running), 1, listed)
        run_id = running[0].split()[0]
        first = self.velm("run", "logs", run_id)
        time.sleep(6)
        later = self.velm("run", "logs", run_id)
        self.assertEqual((first.status, later.status), (0, 0), (first, later))
        self.assertGreater(len(later.stdout.splitlines()), len(first.stdout.splitlines()))
        self.assertTrue(later.stdout.startswith(first.stdout), (first.stdout, later.stdout))

    def test_a_new_run_can_be_followed_to_its_test_report(self):
        self.sign_in()
        started = self.velm("pipeline", "run", "api-deploy", "--follow", timeout=120)
        self.assertEqual(started.status, 0, started)
        self.assertIn("RUNNING", started.stdout)
        run_id = started.stdout.splitlines()[-1].split()[0]
        self.assertIn("SUCCESS", started.stdout.splitlines()[-1])
        logs = self.velm("run", "logs", run_id)
        self.assertIn("$ deploy --target staging", logs.stdout)
        reports = self.velm("run", "reports", run_id)
        self.assertRegex(reports.stdout, r"JUNIT\s+42\s+0")

    def test_a_second_service_on_the_same_port_names_the_port(self):
        second = subprocess.run(["bash", TRY_SCRIPT, "--port", str(self.emulator.port)],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(second.returncode, 1)
        self.assertIn(b"port %d is already in use" % self.emulator.port, second.stderr)

    def test_without_python_or_openssl_says_what_to_install(self):
        empty = tempfile.mkdtemp(prefix="velm-e2e-path-")
        self.addCleanup(shutil.rmtree, empty, True)
        result = subprocess.run([shutil.which("bash"), TRY_SCRIPT], env={"PATH": empty},
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"apt-get install python3 openssl", result.stderr)


class TryScriptStopTest(unittest.TestCase):
    def test_ctrl_c_stops_the_service_and_removes_its_files(self):
        service = TryService(free_port()).start()
        status = service.interrupt()
        self.assertEqual(status, 0, service.output)
        self.assertIn("stopped the local service", service.output)
        self.assertFalse(os.path.exists(service.ca_file))
        self.assertFalse(os.path.exists(os.path.dirname(service.config_home)))
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", service.port))  # the port is free again


if __name__ == "__main__":
    unittest.main()
