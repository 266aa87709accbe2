"""Waiting when the service asks: a GET answered 429 or 503 with Retry-After is sent again after
the wait, a POST never is, a wait beyond the cap ends the command at once, and VELM_MAX_RETRIES
sets how many times."""

import time
import unittest

from harness import VelmTestCase

BUSY = {"message": "slow down"}


class RetryTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.env = {"VELMORA_ACCESS_TOKEN": self.new_user()["token"]}
        self.emulator.clear_requests()

    def sent(self, method, path):
        return [r for r in self.emulator.requests()
                if r["method"] == method and r["path"] == path]

    def busy(self, status=429, after="1", count=1, method="GET", path="/api/workspaces"):
        self.emulator.add_fault(path=path, method=method, status=status, body=BUSY,
                                headers={"Retry-After": after}, count=count)

    def test_a_get_is_sent_again_after_the_wait(self):
        self.busy(status=503)
        started = time.monotonic()
        run = self.velm("workspace", "list", "--quiet", env=dict(self.env, VELM_DEBUG="1"))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertGreaterEqual(time.monotonic() - started, 1.0)
        self.assertEqual(len(self.sent("GET", "/api/workspaces")), 2)
        self.assertIn("velm debug: HTTP 503 for GET /api/workspaces; waiting 1 second as the "
                      "service asked (retry 1 of 3)\n", run.stderr)

    def test_answers_that_end_the_command(self):
        cases = [
            # name, fault, environment, command, requests of that kind, stderr
            ("a POST is never sent twice",
             dict(method="POST", status=503), {},
             ("workspace", "create", "Main"), 1,
             "velm: slow down\n"),
            ("a wait beyond the cap",
             dict(after="1000000000000"), {},
             ("workspace", "list"), 1,
             "velm: slow down (the service asked to wait 1000000000000 seconds before trying "
             "again; velm waits at most 30 seconds)\n"),
            ("retries turned off",
             dict(), {"VELM_MAX_RETRIES": "0"},
             ("workspace", "list"), 1,
             "velm: slow down\n"),
            ("still busy after the last retry",
             dict(after="0", count=3), {"VELM_MAX_RETRIES": "2"},
             ("workspace", "list"), 3,
             "velm: slow down (still busy after 2 retries)\n"),
        ]
        for name, fault, env, command, count, stderr in cases:
            with self.subTest(name):
                self.emulator.clear_requests()
                method = fault.pop("method", "GET")
                self.busy(method=method, **fault)
                run = self.velm(*command, env=dict(self.env, **env))
                self.assertEqual((run.stdout, run.stderr), ("", stderr))
                self.assertNotEqual(run.status, 0)
                self.assertEqual(len(self.sent(method, "/api/workspaces")), count)
                self.emulator.control("DELETE", "/faults")

    def test_an_unusable_retry_count_names_the_variable(self):
        for value in ("11", "-1", "three"):
            with self.subTest(value):
                run = self.velm("workspace", "list", env=dict(self.env, VELM_MAX_RETRIES=value))
                self.assertEqual((run.status, run.stdout, run.stderr),
                                 (2, "", "velm: VELM_MAX_RETRIES must be between 0 and 10\n"))
        self.assertEqual(self.sent("GET", "/api/workspaces"), [])


if __name__ == "__main__":
    unittest.main()
