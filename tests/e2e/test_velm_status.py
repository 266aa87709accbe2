"""`velm status` against the emulator: over HTTPS with a private CA, over plain HTTP with the
opt-in, and against servers that fail, time out or cannot be reached."""

import json
import socket
import unittest

from harness import VelmTestCase


def closed_port_origin(scheme="https"):
    """An origin on loopback where nothing listens (a port the OS just handed out and took back)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    return "%s://127.0.0.1:%d" % (scheme, port)


class StatusOverHttpsTest(VelmTestCase):
    def test_available_service_without_token_or_workspace(self):
        result = self.velm("status")
        self.assertEqual(
            (result.status, result.stdout, result.stderr),
            (0, "Velmora is available at %s (HTTP 200)\n" % self.emulator.origin, ""),
        )
        (request,) = self.emulator.requests()
        self.assertEqual((request["method"], request["path"], request["body"]), ("GET", "/", ""))
        self.assertTrue(request["tls"])
        self.assertEqual(request["headers"]["Accept"], "text/html, application/json")
        self.assertEqual(request["headers"]["User-Agent"], "Velm/0.1.1")
        self.assertNotIn("Authorization", request["headers"])
        self.assertNotIn("velmora-token", request["headers"])

    def test_token_is_not_sent_with_the_probe(self):
        token = self.new_user()["token"]
        result = self.velm("status", env={"VELMORA_ACCESS_TOKEN": token})
        self.assertEqual(result.status, 0, result)
        (request,) = self.emulator.requests()
        self.assertNotIn("Authorization", request["headers"])
        self.assertNotIn("velmora-token", request["headers"])
        self.assert_no_secrets(token)

    def test_every_answer_below_500_counts_as_available(self):
        for status in (404, 408, 499):
            with self.subTest(status=status):
                self.emulator.add_fault(path="/", status=status, body={"message": "no"})
                result = self.velm("status")
                self.assertEqual(
                    (result.status, result.stdout, result.stderr),
                    (0, "Velmora is available at %s (HTTP %d)\n" % (self.emulator.origin, status),
                     ""),
                )

    def test_server_error_in_each_output_mode(self):
        origin = self.emulator.origin
        cases = [
            ([], "", "Velmora at %s returned HTTP 503\n" % origin),
            (["--quiet"], "", ""),
            (["--output", "json"],
             '{"available":false,"server":"%s","statusCode":503}\n' % origin, ""),
            (["--output", "json", "--quiet"],
             '{"available":false,"server":"%s","statusCode":503}\n' % origin, ""),
        ]
        for extra, stdout, stderr in cases:
            with self.subTest(extra=extra):
                self.emulator.add_fault(path="/", status=503, body={"message": "maintenance"})
                result = self.velm("status", *extra)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (1, stdout, stderr))

    def test_available_json_report(self):
        result = self.velm("status", "--output", "json")
        self.assertEqual((result.status, result.stderr), (0, ""))
        self.assertEqual(
            result.stdout, '{"available":true,"server":"%s","statusCode":200}\n' % self.emulator.origin
        )

    def test_no_answer_before_the_timeout_is_unavailable(self):
        origin = self.emulator.origin
        self.emulator.add_fault(path="/", delayMs=4000)
        text = self.velm("status", "--timeout", "1")
        self.assertEqual(
            (text.status, text.stdout, text.stderr),
            (1, "", "Velmora at %s did not answer within 1 second\n" % origin),
        )
        self.emulator.add_fault(path="/", delayMs=4000)
        report = self.velm("status", "--timeout", "2", "--output", "json")
        self.assertEqual(
            (report.status, report.stdout, report.stderr),
            (1, '{"available":false,"server":"%s","statusCode":0}\n' % origin, ""),
        )

    def test_unreachable_server(self):
        origin = closed_port_origin()
        text = self.velm("status", "--server", origin)
        self.assertEqual((text.status, text.stdout, text.stderr),
                         (1, "", "Velmora at %s returned HTTP 0 (connection refused by %s)\n"
                          % (origin, origin[len("https://"):])))
        report = self.velm("status", "--server", origin, "--output", "json")
        self.assertEqual(
            (report.status, report.stdout, report.stderr),
            (1, '{"available":false,"server":"%s","statusCode":0}\n' % origin, ""),
        )

    def test_untrusted_certificate_is_unavailable(self):
        result = self.velm("status", env={"SSL_CERT_FILE": None})
        self.assertEqual((result.status, result.stdout), (1, ""))
        self.assertTrue(result.stderr.startswith(
            "Velmora at %s returned HTTP 0 (TLS handshake failed: " % self.emulator.origin),
            result.stderr)
        self.assertEqual(self.emulator.requests(), [])

    def test_server_option_checks_another_server_and_changes_no_profile(self):
        created = self.velm("profile", "create", "work", "--server", closed_port_origin())
        self.assertEqual(created.status, 0, created)
        with open(self.config_dir + "/profiles.json", "rb") as stored:
            before = stored.read()
        result = self.velm("status", "--server", self.emulator.localhost_origin + "/")
        self.assertEqual(
            (result.status, result.stdout, result.stderr),
            (0, "Velmora is available at %s (HTTP 200)\n" % self.emulator.localhost_origin, ""),
        )
        with open(self.config_dir + "/profiles.json", "rb") as stored:
            self.assertEqual(stored.read(), before)


class StatusOverPlainHttpTest(VelmTestCase):
    use_https = False

    def test_plain_http_needs_the_opt_in(self):
        allowed = self.velm("status")
        self.assertEqual(
            (allowed.status, allowed.stdout, allowed.stderr),
            (0, "Velmora is available at %s (HTTP 200)\n" % self.emulator.origin, ""),
        )
        (request,) = self.emulator.requests()
        self.assertFalse(request["tls"])
        refused = self.velm("status", env={"VELMORA_ALLOW_INSECURE_HTTP": None})
        self.assertEqual((refused.status, refused.stdout, refused.stderr),
                         (2, "", "velm: Velmora server URL must use HTTPS\n"))
        self.assertEqual(len(self.emulator.requests()), 1)

    def test_server_error_over_plain_http(self):
        self.emulator.add_fault(path="/", status=502)
        result = self.velm("status", "--output", "json")
        self.assertEqual(result.status, 1, result)
        self.assertEqual(json.loads(result.stdout),
                         {"available": False, "server": self.emulator.origin, "statusCode": 502})


if __name__ == "__main__":
    unittest.main()
