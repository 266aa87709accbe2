"""velm through Debian's tinyproxy in front of the emulator: a CONNECT tunnel for HTTPS, the
absolute form for HTTP, with and without Basic credentials; the variables that choose the
proxy; the proxy password never shown."""

import json
import unittest

from harness import WINDOWS, VelmTestCase
from test_velm_status import closed_port_origin
from tinyproxy import TinyProxy

PASSWORD = "s3cr.t-Pw"
NO_PROXY_VARIABLES = {name: None for name in (
    "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
    "no_proxy", "NO_PROXY")}


class ProxyCase:
    def start_proxy(self, credentials=None):
        if not TinyProxy.available():
            self.skipTest("tinyproxy is not installed")
        proxy = TinyProxy(credentials).start()
        self.addCleanup(proxy.stop)
        return proxy

    def signed_in(self, *args, env=None):
        environment = dict(NO_PROXY_VARIABLES, VELMORA_ACCESS_TOKEN=self.token)
        environment.update(env or {})
        return self.velm(*args, env=environment)

    def setUp(self):
        super().setUp()
        self.token = self.new_user()["token"]


class HttpsThroughProxyTest(ProxyCase, VelmTestCase):
    def test_tunnel_without_credentials(self):
        proxy = self.start_proxy()
        result = self.signed_in("workspace", "list", env={"https_proxy": proxy.url()})
        self.assertEqual(result.status, 0, result)
        self.assertIn("): CONNECT %s HTTP/1.1" % self.emulator.origin[len("https://"):],
                      proxy.log())
        (request,) = self.emulator.requests()
        self.assertTrue(request["tls"])

    def test_tunnel_with_credentials_and_the_password_stays_hidden(self):
        proxy = self.start_proxy(("alice", PASSWORD))
        ok = self.signed_in("workspace", "list", env={"HTTPS_PROXY": proxy.url()})
        self.assertEqual(ok.status, 0, ok)
        cause = "proxy %s answered 407: proxy authentication required" % proxy.address
        refused = self.signed_in("workspace", "list",
                                 env={"https_proxy": proxy.url(with_credentials=False)})
        self.assertEqual((refused.status, refused.stderr),
                         (1, "velm: Velmora API returned HTTP 0 (%s)\n" % cause))
        report = self.signed_in("workspace", "list", "--output", "json",
                                env={"https_proxy": proxy.url(with_credentials=False)})
        self.assertEqual(json.loads(report.stderr), {
            "code": "API_ERROR", "httpStatus": 0,
            "message": "Velmora API returned HTTP 0 (%s)" % cause})
        wrong = self.signed_in("status", env={
            "https_proxy": "http://alice:wrong-%s@%s" % (PASSWORD, proxy.address)})
        # tinyproxy answers wrong credentials with 401 rather than 407.
        self.assertEqual(wrong.status, 1)
        self.assertIn("(proxy %s answered 40" % proxy.address, wrong.stderr)
        self.assert_no_secrets(PASSWORD, self.token)

    def test_status_and_release_check_go_through_the_proxy(self):
        proxy = self.start_proxy()
        status = self.signed_in("status", env={"all_proxy": proxy.url()})
        self.assertEqual(status.status, 0, status)
        self.emulator.publish_release({"version": "0.1.1", "publishedAt": "2026-01-01",
                                       "artifacts": []})
        check = self.signed_in("update", "check", env={"https_proxy": "http://" + proxy.address})
        self.assertNotIn("HTTP 0", check.stderr)
        self.assertEqual(proxy.log().count("): CONNECT "), 2, proxy.log())

    def test_no_proxy_and_unusable_values(self):
        closed = closed_port_origin("http")  # a proxy that would refuse every connection
        for no_proxy in ("127.0.0.1", "*", "127.0.0.0/8", " other.test , 127.0.0.1:%s" %
                         self.emulator.origin.rsplit(":", 1)[1]):
            with self.subTest(no_proxy=no_proxy):
                result = self.signed_in("workspace", "list",
                                        env={"https_proxy": closed, "NO_PROXY": no_proxy})
                self.assertEqual(result.status, 0, result)
        self.emulator.clear_requests()
        socks = self.signed_in("workspace", "list",
                               env={"https_proxy": "socks5://alice:%s@127.0.0.1:1080" % PASSWORD})
        self.assertEqual((socks.status, socks.stdout, socks.stderr), (2, "", (
            "velm: https_proxy names a socks5:// proxy; velm supports only http:// proxies\n")))
        self.assertEqual(self.emulator.requests(), [])
        self.assert_no_secrets(PASSWORD)


class HttpThroughProxyTest(ProxyCase, VelmTestCase):
    use_https = False

    def test_absolute_form_with_and_without_credentials(self):
        proxy = self.start_proxy(("alice", PASSWORD))
        ok = self.signed_in("workspace", "list", env={"http_proxy": proxy.url()})
        self.assertEqual(ok.status, 0, ok)
        self.assertIn("): GET http://%s/" % self.emulator.origin[len("http://"):], proxy.log())
        (request,) = self.emulator.requests()
        self.assertNotIn("Proxy-Authorization", request["headers"])
        refused = self.signed_in("workspace", "list",
                                 env={"http_proxy": proxy.url(with_credentials=False)})
        self.assertEqual((refused.status, refused.stderr), (1, (
            "velm: Velmora API returned HTTP 407 (proxy %s answered 407: proxy authentication "
            "required)\n" % proxy.address)))
        self.assert_no_secrets(PASSWORD, self.token)

    # Windows matches environment names without regard to case: HTTP_PROXY there is the very
    # variable http_proxy, so there is no header-set upper-case form to tell apart.
    @unittest.skipIf(WINDOWS, "environment names are case-insensitive on Windows")
    def test_upper_case_http_proxy_is_ignored(self):
        closed = closed_port_origin("http")
        result = self.signed_in("workspace", "list", env={"HTTP_PROXY": closed})
        self.assertEqual(result.status, 0, result)


if __name__ == "__main__":
    unittest.main()
