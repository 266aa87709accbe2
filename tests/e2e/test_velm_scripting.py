"""velm in scripts: --jq over exactly what --output json prints, printed as `jq -r -c` prints it,
and its failures; `velm api` for the calls no command covers."""

import json
import shutil
import subprocess
import unittest

from harness import VelmTestCase


class JqTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        user = self.new_user()
        self.env = {"VELMORA_ACCESS_TOKEN": user["token"]}
        self.workspace = user["workspaceId"]
        for name in ("web", "api", "docs"):
            created = self.run_velm("project", "create", name)
            self.assertEqual(created.status, 0, created)

    def run_velm(self, *args):
        return self.velm(*args, "--workspace", self.workspace, env=self.env)

    @unittest.skipUnless(shutil.which("jq"), "needs jq")
    def test_results_match_jq_over_the_json_output(self):
        document = self.run_velm("project", "list", "--output", "json").stdout
        for expression in (".[].name", ".[0]", "map(.name) | sort", ".[] | select(.name == "
                           "\"api\") | {id, name}", "length", "empty", ".[] | .name | test(\"e\")"):
            with self.subTest(expression):
                expected = subprocess.run(["jq", "-r", "-c", expression], input=document,
                                          capture_output=True, text=True, check=True).stdout
                filtered = self.run_velm("project", "list", "--jq", expression)
                self.assertEqual((filtered.status, filtered.stdout, filtered.stderr),
                                 (0, expected, ""))
                with_json = self.run_velm("project", "list", "--output", "json", "--jq",
                                          expression)
                self.assertEqual(with_json.stdout, expected)

    def test_failures(self):
        sent = len(self.emulator.requests())
        cases = [
            # name, arguments, status, stdout, stderr
            ("does not compile", ("project", "list", "--jq", ".["), 2, "",
             "velm: --jq expression does not compile: syntax error, unexpected $end at "
             "<top-level>, line 1\n"),
            ("with --quiet", ("project", "list", "--jq", ".", "--quiet"), 2, "",
             "velm: --jq cannot be combined with --quiet\n"),
            ("with a table", ("project", "list", "--jq", ".", "--output", "table"), 2, "",
             "velm: --jq cannot be combined with --output table\n"),
        ]
        for name, arguments, status, stdout, stderr in cases:
            with self.subTest(name):
                result = self.run_velm(*arguments)
                self.assertEqual((result.status, result.stdout), (status, stdout))
                self.assertEqual(result.stderr.split("\n\n")[0].rstrip("\n") + "\n", stderr)
        self.assertEqual(len(self.emulator.requests()), sent, "a usage error sent a request")

        failing = self.run_velm("project", "list", "--jq",
                                '.[] | if .name == "api" then error("no api here") else .name end')
        self.assertEqual((failing.status, failing.stdout, failing.stderr),
                         (1, "web\n", "velm: --jq failed: no api here\n"))

    def test_a_failed_command_reports_as_without_jq(self):
        missing = self.run_velm("project", "show", "nope", "--jq", ".id")
        plain = self.run_velm("project", "show", "nope")
        self.assertEqual((missing.status, missing.stdout, missing.stderr),
                         (plain.status, "", plain.stderr))
        as_json = self.run_velm("project", "show", "nope", "--jq", ".id", "--output", "json")
        self.assertEqual(as_json.stdout, "")
        self.assertEqual(json.loads(as_json.stderr)["message"], "project not found: nope")



class ApiTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        user = self.new_user()
        self.token = user["token"]
        self.env = {"VELMORA_ACCESS_TOKEN": self.token}
        self.workspace = user["workspaceId"]

    def api(self, *args, stdin=None, env=None):
        return self.velm("api", *args, "--workspace", self.workspace, stdin=stdin,
                         env=dict(self.env, **(env or {})))

    def last_request(self):
        return self.emulator.requests()[-1]

    def test_get_prints_the_body_as_received(self):
        direct = self.emulator.api("GET", "/api/v1/user/me", token=self.token)
        result = self.api("/api/v1/user/me")
        self.assertEqual((result.status, result.stderr), (0, ""))
        self.assertEqual(result.stdout, direct.text)
        self.assertEqual(self.api("api/v1/user/me").stdout, direct.text)
        absolute = self.api(self.emulator.origin + "/api/v1/user/me")
        self.assertEqual(absolute.stdout, direct.text)

    def test_include_jq_and_fields(self):
        head = self.api("/api/v1/user/me", "--include")
        status_line, rest = head.stdout.split("\n", 1)
        self.assertEqual(status_line, "HTTP/1.1 200 OK")
        headers, body = rest.split("\n\n", 1)
        self.assertIn("content-type: application/json", headers.lower())
        self.assertEqual(json.loads(body)["email"], "ada@example.com")

        email = self.api("/api/v1/user/me", "--jq", ".email")
        self.assertEqual(email.stdout, "ada@example.com\n")

        created = self.api("/api/project", "--field", "name=web", "--field",
                           "gitRepositoryEnabled=false", "--jq", ".name")
        self.assertEqual((created.status, created.stdout), (0, "web\n"), created)
        sent = self.last_request()
        self.assertEqual((sent["method"], json.loads(sent["body"])),
                         ("POST", {"gitRepositoryEnabled": False, "name": "web"}))

        piped = self.api("/api/project", "--input", "-", "--method", "POST", "--jq", ".name",
                         stdin='{"name":"api","gitRepositoryEnabled":true}')
        self.assertEqual(piped.stdout, "api\n")

        self.api("/api/project", "--method", "GET", "--field", "q=a b", "--header", "X-Note: 1")
        sent = self.last_request()
        self.assertEqual((sent["method"], sent["path"]), ("GET", "/api/project?q=a%20b"))

    def test_include_prints_the_head_as_it_arrived(self):
        # Served byte for byte from the socket: interim responses first, then an HTTP/1.0
        # answer whose repeated fields must come out in order, each on its own line.
        final = ("HTTP/1.0 200 Fine\r\nContent-Type: application/json\r\nLink: <a>; rel=next\r\n"
                 "X-Request: 7\r\nlink: <b>\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2, c=3\r\n"
                 "Content-Length: 2\r\n\r\n{}")
        self.emulator.add_fault(path="/x", raw="HTTP/1.1 100 Continue\r\n\r\n"
                                "HTTP/1.1 103 Early Hints\r\nLink: </s.css>; rel=preload\r\n\r\n"
                                + final)
        result = self.api("/x", "--include")
        self.assertEqual((result.status, result.stderr), (0, ""))
        self.assertEqual(result.stdout,
                         "HTTP/1.0 200 Fine\nContent-Type: application/json\nLink: <a>; rel=next\n"
                         "X-Request: 7\nlink: <b>\nSet-Cookie: a=1\nSet-Cookie: b=2, c=3\n"
                         "Content-Length: 2\n\n{}")

        # Chunked is not the last coding, so the body runs until the server closes. Over TLS
        # the emulator closes without the close alert, so the body may have been cut and is
        # refused; over plain HTTP it is taken whole, as it came, not de-chunked.
        body = "2\r\nab\r\n0\r\n\r\n"
        self.emulator.add_fault(path="/x", raw="HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, "
                                "identity\r\n\r\n" + body)
        until_close = self.api("/x", "--include")
        if self.emulator.https:
            self.assertEqual((until_close.status, until_close.stdout), (1, ""))
            self.assertIn("connection closed before the response was complete", until_close.stderr)
        else:
            self.assertEqual((until_close.status, until_close.stdout),
                             (0, "HTTP/1.1 200 OK\nTransfer-Encoding: chunked, identity\n\n" + body))

    def test_malformed_heads_are_refused_with_the_reason(self):
        cases = [
            ("Foo: 1\rBar: 2\r\n", "bare CR in a field"),
            ("en-US Content-Type: text/html\r\n", "invalid field name"),
            ("Content-Length : 2\r\n", "whitespace before the colon of a field"),
        ]
        for field, reason in cases:
            with self.subTest(reason):
                self.emulator.add_fault(path="/x", raw="HTTP/1.1 200 OK\r\n" + field +
                                        "Content-Length: 2\r\n\r\nok")
                result = self.api("/x", "--include")
                self.assertEqual((result.status, result.stdout), (1, ""))
                self.assertIn("malformed response: %s" % reason, result.stderr)

    def test_failed_answers_print_their_body_then_fail(self):
        missing = self.api("/api/project/nope")
        self.assertEqual(missing.status, 5)
        self.assertEqual(json.loads(missing.stdout)["message"], missing.stderr[len("velm: "):-1])
        filtered = self.api("/api/project/nope", "--jq", ".message")
        self.assertEqual(filtered.stdout, missing.stdout, "a failure's body shows as it came")

    def test_refusals_send_nothing(self):
        self.emulator.clear_requests()
        cases = [
            (("https://elsewhere.test/api/v1/user/me",), 2,
             "velm: velm api sends the token only to the profile's server, %s, not to "
             "https://elsewhere.test\n" % self.emulator.origin),
            (("/x", "--header", "NoColon"), 2, 'velm: --header must be "Name: value": NoColon\n'),
            (("/x", "--field", "novalue"), 2, "velm: --field must be key=value: novalue\n"),
            (("/x", "--method", "TRACE"), 2,
             "velm: --method must be GET, HEAD, POST, PUT, PATCH or DELETE\n"),
        ]
        for arguments, status, stderr in cases:
            with self.subTest(arguments):
                result = self.velm("api", *arguments, env=self.env)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, "", stderr))
        self.assertEqual(self.emulator.requests(), [])
        unsigned = self.velm("api", "/api/v1/user/me", env={"VELMORA_ACCESS_TOKEN": None})
        self.assertNotEqual(unsigned.status, 0)
        self.assertEqual(unsigned.stdout, "")
        self.assert_no_secrets(self.token)


class PlainHttpApiTest(ApiTest):
    """The same calls to the emulator over plain HTTP, where a close ends a body cleanly."""
    use_https = False


if __name__ == "__main__":
    unittest.main()
