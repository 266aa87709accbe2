"""Failures that say why: every cause velm can name for a failed exchange, on stderr and in the
JSON failure report, for a signed-in command, `status` and the release check."""

import json
import unittest

from harness import VelmTestCase
from test_velm_status import closed_port_origin

UNTRUSTED = ("TLS handshake failed: certificate verify failed: unable to get local issuer "
             "certificate; SSL_CERT_FILE can name a CA bundle that holds the issuer")


class FailureCauseTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.token = self.new_user()["token"]

    def list_workspaces(self, *options, env=None):
        environment = {"VELMORA_ACCESS_TOKEN": self.token}
        environment.update(env or {})
        return self.velm("workspace", "list", *options, env=environment)

    def cases(self):
        """(name, fault to arm or None, extra environment, options, status, cause)"""
        closed = closed_port_origin()
        return [
            ("refused", None, {"VELMORA_SERVER_URL": closed}, (), 0,
             "connection refused by %s" % closed[len("https://"):]),
            ("name not found", None, {"VELMORA_SERVER_URL": "https://no-such-host.invalid"}, (),
             0, "name not found: no-such-host.invalid"),
            ("untrusted issuer", None, {"SSL_CERT_FILE": None}, (), 0, UNTRUSTED),
            ("closed early", {"pathPrefix": "/", "drop": True}, {}, (), 0,
             "connection closed before the response was complete"),
            ("malformed", {"pathPrefix": "/", "raw": "garbage that is not HTTP\r\n\r\n"}, {}, (), 0,
             "malformed response: invalid status line"),
            ("local deadline", {"pathPrefix": "/", "delayMs": 3000}, {}, ("--timeout", "1"), 408,
             "no answer within 1 second"),
        ]

    def test_each_cause_on_stderr_and_in_the_json_report(self):
        for name, fault, env, options, status, cause in self.cases():
            with self.subTest(name):
                message = "Velmora API returned HTTP %d (%s)" % (status, cause)
                if fault:
                    self.emulator.add_fault(**fault)
                text = self.list_workspaces(*options, env=env)
                self.assertEqual((text.status, text.stdout, text.stderr),
                                 (1, "", "velm: %s\n" % message))
                if fault:
                    self.emulator.add_fault(**fault)
                report = self.list_workspaces("--output", "json", *options, env=env)
                self.assertEqual((report.status, report.stdout), (1, ""))
                self.assertEqual(json.loads(report.stderr),
                                 {"code": "API_ERROR", "httpStatus": status, "message": message})

    def test_status_and_release_check_name_the_cause(self):
        closed = closed_port_origin()
        cause = "connection refused by %s" % closed[len("https://"):]
        status = self.velm("status", "--server", closed)
        self.assertEqual((status.status, status.stderr),
                         (1, "Velmora at %s returned HTTP 0 (%s)\n" % (closed, cause)))
        check = self.velm("update", "check", "--release-server", closed)
        self.assertEqual((check.status, check.stderr),
                         (1, "velm: Velm release server returned HTTP 0 (%s)\n" % cause))
        untrusted = self.velm("status", env={"SSL_CERT_FILE": None})
        self.assertEqual(untrusted.stderr, "Velmora at %s returned HTTP 0 (%s)\n"
                         % (self.emulator.origin, UNTRUSTED))
        self.emulator.add_fault(pathPrefix="/", delayMs=3000)
        late = self.velm("update", "check", "--timeout", "1")
        self.assertEqual((late.status, late.stderr), (
            1, "velm: Velm release server returned HTTP 408 (no answer within 1 second)\n"))


if __name__ == "__main__":
    unittest.main()
