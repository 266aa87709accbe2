"""Waiting for a run against the emulator: the run's end as the exit status, the deadline, a
follow that rides out the service going away and coming back on the same port, a 404 in the
middle, the live line on a real pseudo-terminal and Ctrl-C as a real SIGINT."""

import os
import re
import select
import signal
import subprocess
import time
import unittest

from harness import VelmTestCase, skip_on_windows, velm_command
from tinyproxy import TinyProxy

NOTICE_CANCEL = "; it goes on (velm run cancel %s stops it)\n"


def log_line(at, message, step):
    return {"at": at, "log": {"message": message, "action_name": step, "action_type": "SHELL"}}


def screen_of(data):
    """The lines a terminal shows after `data`: printable text, "\\r", "\\n" and the two
    escape sequences velm uses ("erase to the end of the line" and nothing else)."""
    lines, row, column = [""], 0, 0
    at = 0
    text = data.decode("utf-8", "replace")
    while at < len(text):
        char = text[at]
        if text.startswith("\x1b[K", at):
            lines[row] = lines[row][:column]
            at += 3
            continue
        if char == "\x1b":
            raise AssertionError("unexpected escape sequence at %r" % text[at:at + 8])
        if char == "\r":
            column = 0
        elif char == "\n":
            row += 1
            column = 0
            if row == len(lines):
                lines.append("")
        else:
            line = lines[row].ljust(column)
            lines[row] = line[:column] + char + line[column + 1:]
            column += 1
        at += 1
    return [line.rstrip(" ") for line in lines]


class RunWaitCase(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.user = self.new_user()
        self.workspace = self.user["workspaceId"]
        seed = self.emulator.seed
        project = seed("projects", [{"name": "web"}], workspace_id=self.workspace)[0]
        self.pipeline = seed("pipelines", [{"name": "deploy", "projectId": project["id"]}],
                             workspace_id=self.workspace)[0]

    def environment(self, **extra):
        env = {"VELMORA_ACCESS_TOKEN": self.user["token"]}
        env.update(extra)
        return env

    def run_velm(self, *args, env=None, timeout=60):
        return self.velm(*args, "--workspace", self.workspace, env=self.environment(**(env or {})),
                         timeout=timeout)

    def seed_run(self, run_id, **fields):
        record = {"id": run_id, "pipelineId": self.pipeline["id"], "pipelineName": "deploy",
                  "executionNumber": 4, "status": "QUEUED", "startedAt": "2026-12-02T09:00:00Z",
                  "completedAt": "", "errorMessage": "", "_logs": []}
        record.update(fields)
        return self.emulator.seed("executions", [record], workspace_id=self.workspace)[0]

    def spawn(self, *args, env=None, **streams):
        """velm started in the background, signed in, in the workspace."""
        environment = self.base_environment()
        environment.update(self.environment(**(env or {})))
        return subprocess.Popen([*velm_command(), *args, "--workspace", self.workspace],
                                env=environment, cwd=self.work_dir, **streams)

    def stored_run(self, run_id):
        return next(r for r in self.emulator.stored("executions") if r["id"] == run_id)

    def await_first_look(self, run_id, timeout=30):
        """Once velm has looked at the run itself (it starts slowly under wine), so that what
        follows hits the wait and not the listing before it."""
        path = "/api/executions/" + run_id
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(r["path"] == path for r in self.emulator.requests()):
                return
            time.sleep(0.1)
        self.fail("velm never looked at run " + run_id)

    def outage(self, seconds):
        """The emulator away for `seconds`; the test's cleanup waits until it is back."""
        self.emulator.control("POST", "/outage", {"seconds": seconds})
        self.addCleanup(self.await_emulator, seconds + 30)

    def await_emulator(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            time.sleep(0.2)
            try:
                self.emulator.stats()
                return
            except OSError:
                if time.monotonic() > deadline:
                    raise


class ExitStatusTest(RunWaitCase):
    def test_the_runs_end_is_the_exit_status(self):
        cases = [
            (["RUNNING", "SUCCESS"], 0, ""),
            (["RUNNING", "SKIPPED"], 0, ""),
            (["RUNNING", "FAILED"], 7, "velm: run %s FAILED (velm run reports %s shows its test "
                                       "reports)\n"),
            (["CANCELLED"], 8, ""),
            (["RUNNING", "STOPPED"], 8, ""),
        ]
        for statuses, status, err in cases:
            with self.subTest(statuses[-1]):
                self.emulator.seed("pipelines", [dict(self.pipeline, _runStatuses=statuses)],
                                   workspace_id=self.workspace)
                started = self.run_velm("pipeline", "run", "deploy", "--follow",
                                        "--exit-status", "--quiet")
                run_id = started.stdout.strip()
                self.assertEqual(started.status, status, started)
                self.assertEqual(started.stderr, err.replace("%s", run_id), started)

    def test_run_wait_names_the_failure(self):
        self.seed_run("ex-bad", errorMessage="deploy step exited with 3",
                      _statusSequence=["RUNNING", "FAILED"])
        waited = self.run_velm("run", "wait", "ex-bad")
        self.assertEqual(waited.status, 7, waited)
        self.assertEqual(waited.stdout.splitlines()[:2], ["Run ex-bad: RUNNING",
                                                          "Run ex-bad: FAILED"])
        self.assertEqual(waited.stderr, "velm: run ex-bad FAILED: deploy step exited with 3 (velm "
                                        "run reports ex-bad shows its test reports)\n")

    def test_without_the_flag_following_exits_zero_and_options_need_follow(self):
        self.seed_run("ex-bad", _statusSequence=["FAILED"])
        followed = self.run_velm("run", "logs", "ex-bad", "--follow")
        self.assertEqual((followed.status, followed.stderr), (0, ""), followed)
        self.emulator.clear_requests()
        for extra in (["--exit-status"], ["--wait-timeout", "30m"]):
            refused = self.run_velm("run", "logs", "ex-bad", *extra)
            self.assertEqual(refused.status, 2, refused)
            self.assertIn("only applies with --follow", refused.stderr)
        for bad in ("0", "-5", "1y", "30 m", "99999h"):
            refused = self.run_velm("run", "wait", "ex-bad", "--wait-timeout", bad)
            self.assertEqual(refused.status, 2, refused)
            self.assertIn("--wait-timeout", refused.stderr)
        self.assertEqual(self.emulator.requests(), [])


class DeadlineTest(RunWaitCase):
    def test_a_run_that_never_ends_is_left_going_at_the_deadline(self):
        self.seed_run("ex-long", status="RUNNING")
        began = time.monotonic()
        waited = self.run_velm("run", "wait", "ex-long", "--wait-timeout", "3s")
        took = time.monotonic() - began
        self.assertEqual(waited.status, 9, waited)
        self.assertEqual(waited.stderr, "velm: run ex-long is still RUNNING after 3s" +
                         NOTICE_CANCEL % "ex-long")
        self.assertGreaterEqual(took, 3)
        self.assertLess(took, 10)
        self.assertEqual(self.stored_run("ex-long")["status"], "RUNNING")
        self.assertFalse([r for r in self.emulator.requests() if r["method"] != "GET"])


class OutageTest(RunWaitCase):
    def timeline_run(self, run_id, seconds):
        timeline = [{"at": 0, "status": "RUNNING"}]
        timeline += [log_line(at, "step %d" % at, "build") for at in range(1, seconds)]
        timeline.append({"at": seconds, "status": "SUCCESS"})
        return self.seed_run(run_id, _timeline=timeline)

    def test_following_rides_out_the_service_going_away_and_coming_back(self):
        self.timeline_run("ex-out", 9)
        follow = self.spawn("run", "logs", "ex-out", "--follow", "--exit-status",
                            env={"VELM_DEBUG": "1"}, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
        self.await_first_look("ex-out")
        time.sleep(2)
        self.outage(4)
        out, err = follow.communicate(timeout=60)
        self.assertEqual(follow.returncode, 0, err)
        # Each entry once, in order, none left out.
        messages = [line.split("] ", 1)[1] for line in out.decode().splitlines()]
        self.assertEqual(messages, [e["message"] for e in self.stored_run("ex-out")["_logs"]])
        self.assertEqual(messages[1:], ["step %d" % at for at in range(1, 9)] + ["Run is SUCCESS"])
        retries = [line for line in err.decode().splitlines()
                   if line.startswith("velm debug: no answer while following run ex-out")]
        self.assertGreaterEqual(len(retries), 2, err.decode())

    def test_a_proxy_in_front_of_the_service_while_it_is_away(self):
        if not TinyProxy.available():
            self.skipTest("tinyproxy is not installed")
        proxy = TinyProxy().start()
        self.addCleanup(proxy.stop)
        self.timeline_run("ex-proxy", 8)
        follow = self.spawn("run", "logs", "ex-proxy", "--follow",
                            env={"VELM_DEBUG": "1", "https_proxy": proxy.url()},
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.await_first_look("ex-proxy")
        time.sleep(1)
        self.outage(4)
        out, err = follow.communicate(timeout=60)
        self.assertEqual(follow.returncode, 0, err)
        messages = [line.split("] ", 1)[1] for line in out.decode().splitlines()]
        self.assertEqual(messages, [e["message"] for e in self.stored_run("ex-proxy")["_logs"]])
        retries = [line for line in err.decode().splitlines()
                   if line.startswith("velm debug: no answer while following run ex-proxy")]
        # A tunnel the proxy could not open is a failed exchange, however the proxy says it.
        self.assertTrue(retries, err.decode())
        self.assertIn("CONNECT", proxy.log())

    def test_gateway_answers_in_place_of_the_service_are_ridden_out(self):
        self.seed_run("ex-502", _statusSequence=["RUNNING", "SUCCESS"])
        for status in (502, 504):
            self.emulator.add_fault(path="/api/executions/ex-502", status=status, count=2,
                                    body="<html>bad gateway</html>")
        waited = self.run_velm("run", "wait", "ex-502")
        self.assertEqual(waited.status, 0, waited)
        looks = [r for r in self.emulator.requests() if r["path"] == "/api/executions/ex-502"]
        self.assertEqual([r["faulted"] for r in looks], [True] * 4 + [False] * 2)

    def test_an_outage_longer_than_the_limit_fails_with_its_cause(self):
        self.seed_run("ex-cut", status="RUNNING")
        follow = self.spawn("run", "wait", "ex-cut", env={"VELM_FOLLOW_OUTAGE": "3"},
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.await_first_look("ex-cut")
        self.outage(8)
        out, err = follow.communicate(timeout=60)
        self.assertEqual(follow.returncode, 1, err)
        self.assertRegex(err.decode(), r"^velm: .+ \(gave up following after 3 s without an "
                                       r"answer\)\n$")

    def test_a_404_in_the_middle_ends_at_once(self):
        self.seed_run("ex-gone", status="RUNNING")
        follow = self.spawn("run", "wait", "ex-gone", stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
        self.await_first_look("ex-gone")
        self.emulator.add_fault(path="/api/executions/ex-gone", status=404,
                                body={"message": "run not found"})
        out, err = follow.communicate(timeout=30)
        self.assertEqual(follow.returncode, 5, err)
        self.assertEqual(err.decode(), "velm: run not found\n")


@skip_on_windows("drives a POSIX pseudo-terminal")
class TerminalTest(RunWaitCase):
    def run_on_terminal(self, args, interrupt_after=None, env=None):
        """velm with stdout and stderr on a pseudo-terminal: its exit status and every chunk
        read from the terminal with the time it arrived. With `interrupt_after`, SIGINT that
        many seconds after velm first wrote something (it is waiting by then)."""
        master, slave = os.openpty()
        process = self.spawn(*args, env=dict({"TERM": "xterm"}, **(env or {})), stdin=slave,
                             stdout=slave, stderr=slave)
        os.close(slave)
        chunks, interrupted = [], False
        while True:
            if interrupt_after is not None and not interrupted and chunks and \
                    time.monotonic() - chunks[0][0] > interrupt_after:
                process.send_signal(signal.SIGINT)
                interrupted = True
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    break
                if not data:
                    break
                chunks.append((time.monotonic(), data))
            elif process.poll() is not None:
                break
        os.close(master)
        return process.wait(10), chunks

    def test_live_line_above_which_the_log_scrolls_exactly(self):
        timeline = [{"at": 0, "status": "RUNNING"}, log_line(2, "compiling", "build"),
                    log_line(4, "linking", "build"), {"at": 6, "status": "SUCCESS"}]
        self.seed_run("ex-tty", _timeline=timeline)
        status, chunks = self.run_on_terminal(["run", "logs", "ex-tty", "--follow"])
        self.assertEqual(status, 0)
        data = b"".join(data for _, data in chunks).replace(b"\r\n", b"\n")
        screen = screen_of(data)
        expected = [e["message"] for e in self.stored_run("ex-tty")["_logs"]]
        self.assertEqual([line.split("] ", 1)[1] for line in screen if line],
                         expected)
        self.assertEqual(screen[-1], "")
        # Drawn at least once a second: pipeline, number, status, time since the start.
        draws = [at for at, data in chunks if re.search(rb"deploy #4 (QUEUED|RUNNING) \d", data)]
        self.assertGreaterEqual(len(draws), 4)
        gaps = [later - earlier for earlier, later in zip(draws, draws[1:])]
        self.assertLess(max(gaps), 1.5, gaps)

    def test_the_network_trace_scrolls_above_the_live_line_whole(self):
        timeline = [{"at": 0, "status": "RUNNING"}, log_line(2, "compiling", "build"),
                    {"at": 4, "status": "SUCCESS"}]
        self.seed_run("ex-trace", _timeline=timeline)
        status, chunks = self.run_on_terminal(["run", "logs", "ex-trace", "--follow"],
                                              env={"VELM_DEBUG": "1"})
        self.assertEqual(status, 0)
        screen = screen_of(b"".join(data for _, data in chunks).replace(b"\r\n", b"\n"))
        self.assertEqual(screen[-1], "")
        trace = [line for line in screen if line.startswith("velm debug: ")]
        self.assertTrue(any(line.startswith("velm debug: > GET /api/executions/ex-trace")
                            for line in trace), trace)
        for line in screen:
            self.assertNotIn("deploy #4", line, "the live line mixed into the text")
            self.assertLessEqual(line.count("velm debug: "), 1, line)
        logs = [line.split("] ", 1)[1] for line in screen if line and line not in trace]
        self.assertEqual(logs, [e["message"] for e in self.stored_run("ex-trace")["_logs"]])

    def test_no_escape_byte_under_a_pipe(self):
        timeline = [{"at": 0, "status": "RUNNING"}, log_line(1, "compiling", "build"),
                    {"at": 3, "status": "SUCCESS"}]
        self.seed_run("ex-pipe", _timeline=timeline)
        waited = self.run_velm("run", "logs", "ex-pipe", "--follow", env={"TERM": "xterm"})
        self.assertEqual(waited.status, 0, waited)
        self.assertNotIn("\x1b", waited.stdout + waited.stderr)
        self.assertNotIn("\r", waited.stdout + waited.stderr)

    def test_dumb_terminal_has_no_live_line(self):
        self.seed_run("ex-dumb", _statusSequence=["RUNNING", "SUCCESS"])
        status, chunks = self.run_on_terminal(["run", "wait", "ex-dumb"], env={"TERM": "dumb"})
        self.assertEqual(status, 0)
        self.assertNotIn(b"\x1b", b"".join(data for _, data in chunks))

    def test_ctrl_c_stops_following_and_leaves_the_run_going(self):
        self.seed_run("ex-int", status="RUNNING")
        status, chunks = self.run_on_terminal(["run", "wait", "ex-int"], interrupt_after=1.5)
        self.assertEqual(status, 130)
        screen = screen_of(b"".join(data for _, data in chunks).replace(b"\r\n", b"\n"))
        self.assertEqual([line for line in screen if line],
                         ["Run ex-int: RUNNING",
                          "velm: stopped following run ex-int" + NOTICE_CANCEL.rstrip() %
                          "ex-int"])
        self.assertEqual(self.stored_run("ex-int")["status"], "RUNNING")


@skip_on_windows("a POSIX signal; the console's Ctrl-C handler has unit tests")
class InterruptTest(RunWaitCase):
    def test_sigint_under_a_pipe(self):
        self.seed_run("ex-sig", status="RUNNING")
        follow = self.spawn("run", "logs", "ex-sig", "--follow", stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
        self.await_first_look("ex-sig")
        time.sleep(0.5)
        follow.send_signal(signal.SIGINT)
        out, err = follow.communicate(timeout=10)
        self.assertEqual(follow.returncode, 130)
        self.assertEqual(err.decode(), "velm: stopped following run ex-sig" +
                         NOTICE_CANCEL % "ex-sig")


if __name__ == "__main__":
    unittest.main()
