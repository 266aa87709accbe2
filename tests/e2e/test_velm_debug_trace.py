"""VELM_DEBUG: a trace on stderr of what velm does on the network, with every credential
masked, and stdout exactly as without it."""

import base64
import unittest

from harness import VelmTestCase
from tinyproxy import TinyProxy

PASSWORD = "s3cr.t-Pw"


class TraceCase:
    def run_traced(self, *args, proxy_variable):
        if not TinyProxy.available():
            self.skipTest("tinyproxy is not installed")
        proxy = TinyProxy(("alice", PASSWORD)).start()
        self.addCleanup(proxy.stop)
        env = {"VELMORA_ACCESS_TOKEN": self.token, proxy_variable: proxy.url()}
        plain = self.velm(*args, env=env)
        traced = self.velm(*args, env=dict(env, VELM_DEBUG="1"))
        self.assertEqual((plain.status, traced.status), (0, 0), traced)
        self.assertEqual(traced.stdout, plain.stdout)
        self.assertNotIn("velm debug:", plain.stderr)
        lines = traced.stderr.splitlines()
        self.assertTrue(lines)
        for line in lines:
            self.assertTrue(line.startswith("velm debug: "), line)
        credentials = base64.b64encode(("alice:" + PASSWORD).encode()).decode()
        self.assert_no_secrets(self.token, PASSWORD, credentials)
        return proxy, traced.stderr

    def setUp(self):
        super().setUp()
        self.token = self.new_user()["token"]


class TraceOverHttpsTest(TraceCase, VelmTestCase):
    def test_signed_in_command_through_a_tunnel(self):
        proxy, trace = self.run_traced("workspace", "list", proxy_variable="https_proxy")
        for expected in (
                "velm debug: proxy for %s: %s from https_proxy with credentials"
                % (self.emulator.origin, proxy.address),
                "velm debug: connect %s" % proxy.address,
                "velm debug: connected to %s" % proxy.address,
                "velm debug: CONNECT %s HTTP/1.1 via proxy" % self.emulator.origin[8:],
                "velm debug: TLS TLSv1.",
                ", issuer ",
                "velm debug: > GET /",
                "velm debug: > Authorization: ***",
                "velm debug: > velmora-token: ***",
                "velm debug: < HTTP/1.1 200 ",
                "velm debug: < body "):
            self.assertIn(expected, trace)
        self.assertNotIn("Proxy-Authorization", trace)

    def test_zero_or_empty_asks_for_no_trace(self):
        for value in ("0", ""):
            result = self.velm("status", env={"VELM_DEBUG": value})
            self.assertEqual((result.status, result.stderr), (0, ""))


class TraceOverHttpTest(TraceCase, VelmTestCase):
    use_https = False

    def test_proxy_credentials_on_the_wire_are_masked(self):
        _, trace = self.run_traced("workspace", "list", proxy_variable="http_proxy")
        self.assertIn("velm debug: > GET http://%s/" % self.emulator.origin[7:], trace)
        self.assertIn("velm debug: > Proxy-Authorization: ***", trace)


if __name__ == "__main__":
    unittest.main()
