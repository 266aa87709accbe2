"""velm auth against the emulator: sign-up, password and browser sign-in, sign-out, whoami, and
the failure reports of the sign-in commands. Every test checks that no password, token or
proof-key verifier leaks into an output stream or a configuration file."""

import base64
import hashlib
import json
import os
import selectors
import signal
import subprocess
import termios
import time
import types
import unittest

from harness import WINDOWS, VelmResult, VelmTestCase, skip_on_windows, velm_binary, velm_command

PASSWORD = "correct horse battery staple"

# A browser whose user refuses the sign-in on the login page.
DENYING_BROWSER = """#!/usr/bin/env python3
import json, os, ssl, urllib.request
request = urllib.request.Request(
    os.environ["VELM_E2E_CONTROL_URL"] + "/__emulator/approve",
    data=json.dumps({"email": "ada@example.com", "deny": True}).encode(),
    method="POST", headers={"Content-Type": "application/json"})
ca_file = os.environ.get("VELM_E2E_CA_FILE")
context = ssl.create_default_context(cafile=ca_file) if ca_file else None
urllib.request.urlopen(request, context=context, timeout=10).read()
"""


def table(headers, *rows):
    """The program's table layout: columns padded to the widest cell plus two spaces."""
    widths = [max(len(str(cell).encode()) for cell in column) for column in zip(headers, *rows)]

    def line(cells):
        return "".join(
            cell + " " * (width + 2 - len(cell.encode())) for cell, width in zip(cells, widths)
        ) + "\n"

    return line(headers) + "".join(line(row) for row in rows)


def user_table(user):
    return table(["ID", "NAME", "EMAIL", "HANDLE"],
                 [user["id"], user["name"], user["email"], user["handle"]])


def user_json(user):
    return json.dumps({key: user[key] for key in ("email", "handle", "id", "name")},
                      separators=(",", ":"), sort_keys=True) + "\n"


class SignupTest(VelmTestCase):
    def test_signup_from_stdin_records_a_private_token(self):
        # The password's CR LF line end is not part of the password for sign-up.
        result = self.velm("auth", "signup", "--name", "Ada Lovelace", "--email",
                           "ada@example.com", "--handle", "ada.l", "--password-stdin",
                           stdin=PASSWORD + "\r\n")
        self.assertEqual((result.status, result.stderr), (0, ""), result)
        (user,) = self.emulator.stored("users")
        self.assertEqual(result.stdout, user_table(user))
        signup = self.emulator.requests()[-1]
        self.assertEqual(signup["path"], "/api/v1/user/signup")
        self.assertNotIn("Authorization", signup["headers"])
        self.assertEqual(json.loads(signup["body"])["password"], PASSWORD)

        credentials = os.path.join(self.config_dir, "credentials.json")
        self.assert_owner_only(credentials)
        (token,) = self.emulator.stored("tokens")
        with open(credentials) as stored:
            self.assertEqual(json.load(stored), {"default": token})
        with open(os.path.join(self.config_dir, "profiles.json")) as stored:
            self.assertEqual(json.load(stored), {
                "activeProfile": "default",
                "profiles": [{"name": "default", "serverUrl": self.emulator.origin,
                              "workspaceId": None}],
            })

        whoami = self.velm("auth", "whoami", "--output", "json")
        self.assertEqual(whoami.status, 0, whoami)
        self.assertEqual(json.loads(whoami.stdout)["created"], user["created"])
        me = self.emulator.requests()[-1]
        self.assertEqual(me["headers"]["Authorization"], "Bearer " + token)
        self.assert_no_secrets(PASSWORD, token)

    def test_signup_reads_missing_fields_as_lines(self):
        result = self.velm("auth", "signup", "--password-stdin", "--output", "json",
                           stdin="Ada Lovelace\nada@example.com\nada.l\n" + PASSWORD)
        self.assertEqual(result.status, 0, result)
        self.assertEqual(result.stderr, "Name: Email: Handle: ")
        (user,) = self.emulator.stored("users")
        self.assertEqual(result.stdout, user_json(user))
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))

    def test_signup_input_errors(self):
        cases = [
            (["--name", "A", "--email", "a@b.c", "--handle", "abc"], PASSWORD, 2,
             "velm: handle must have 4 to 40 letters, numbers, dots, underscores or hyphens\n"),
            (["--name", "A", "--email", "a@b", "--handle", "abcd"], PASSWORD, 2,
             "velm: email is not valid\n"),
            (["--name", "A", "--email", "a@b.c", "--handle", "abcd"], "\r\n", 2,
             "velm: name, email, handle and password are required\n"),
            ([], "Ada\n", 1, "Name: Email: velm: cannot read command input\n"),
        ]
        for extra, stdin, status, stderr in cases:
            with self.subTest(extra=extra):
                result = self.velm("auth", "signup", "--password-stdin", *extra, stdin=stdin)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, "", stderr), result)
        self.assertEqual(self.emulator.stored("users"), [])
        self.assertFalse(os.path.exists(self.config_dir))


    def test_typed_password_is_confirmed(self):
        fields = ["--name", "Ada", "--email", "ada@example.com", "--handle", "ada.l"]
        mismatch = self.velm("auth", "signup", *fields, stdin="one\ntwo\n")
        self.assertEqual((mismatch.status, mismatch.stdout, mismatch.stderr),
                         (2, "", "Password: Confirm password: "
                                 "velm: password confirmation does not match\n"))
        matched = self.velm("auth", "signup", *fields, "--quiet",
                            stdin=PASSWORD + "\n" + PASSWORD + "\n")
        self.assertEqual((matched.status, matched.stderr),
                         (0, "Password: Confirm password: "), matched)
        (user,) = self.emulator.stored("users")
        self.assertEqual(matched.stdout, user["id"] + "\n")
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))


class PasswordLoginTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.user = self.new_user(email="ada@example.com", handle="ada.l", password=PASSWORD)

    def test_login_logout_and_whoami(self):
        login = self.velm("auth", "login", "--email", "ada@example.com", "--password-stdin",
                          "--quiet", stdin=PASSWORD + "\n")
        self.assertEqual((login.status, login.stdout, login.stderr),
                         (0, self.user["user"]["id"] + "\n", ""), login)
        whoami = self.velm("auth", "whoami")
        self.assertEqual((whoami.status, whoami.stdout), (0, user_table(self.user["user"])))

        logout = self.velm("auth", "logout")
        self.assertEqual((logout.status, logout.stdout), (0, "Logged out from profile default\n"))
        with open(os.path.join(self.config_dir, "credentials.json")) as stored:
            self.assertEqual(json.load(stored), {})
        again = self.velm("auth", "logout", "--output", "json")
        self.assertEqual(again.stdout, '{"authenticated":false,"profile":"default"}\n')

        after = self.velm("auth", "whoami")
        self.assertEqual((after.status, after.stderr),
                         (2, "velm: not authenticated; run 'velm auth login'\n"))
        self.assert_no_secrets(PASSWORD, self.user["token"], *self.emulator.stored("tokens"))

    def test_password_from_a_pipe_without_the_flag(self):
        # Not a terminal: the password reader takes one line, even one without its line feed.
        result = self.velm("auth", "login", "--email", "ada@example.com", stdin=PASSWORD)
        self.assertEqual((result.status, result.stderr), (0, "Password: "), result)
        self.assertEqual(result.stdout, user_table(self.user["user"]))
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))

    def test_carriage_return_stays_part_of_a_login_password(self):
        result = self.velm("auth", "login", "--email", "ada@example.com", "--password-stdin",
                           stdin=PASSWORD + "\r\n")
        self.assertEqual((result.status, result.stderr),
                         (3, "velm: invalid email or password\n"), result)
        login = self.emulator.requests()[-1]
        self.assertEqual(json.loads(login["body"])["password"], PASSWORD + "\r")
        self.new_user(email="cr@example.com", handle="crlf", password="pw\r")
        crlf = self.velm("auth", "login", "--email", "cr@example.com", "--password-stdin",
                         stdin="pw\r\n")
        self.assertEqual(crlf.status, 0, crlf)
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))

    def test_refused_login_keeps_the_stored_sign_in(self):
        ok = self.velm("auth", "login", "--email", "ada@example.com", "--password-stdin",
                       stdin=PASSWORD + "\n")
        self.assertEqual(ok.status, 0, ok)
        with open(os.path.join(self.config_dir, "credentials.json")) as stored:
            before = stored.read()
        cases = [
            ([], "velm: invalid email or password\n"),
            (["--output", "json"],
             '{"code":"UNAUTHENTICATED","httpStatus":401,"message":"invalid email or password"}\n'),
        ]
        for extra, stderr in cases:
            with self.subTest(extra=extra):
                wrong = self.velm("auth", "login", "--email", "ada@example.com",
                                  "--password-stdin", *extra, stdin="wrong password\n")
                self.assertEqual((wrong.status, wrong.stdout, wrong.stderr), (3, "", stderr))
        with open(os.path.join(self.config_dir, "credentials.json")) as stored:
            self.assertEqual(stored.read(), before)
        self.assert_no_secrets(PASSWORD, "wrong password", *self.emulator.stored("tokens"))

    def test_input_errors_send_nothing(self):
        cases = [
            (["--password-stdin"], PASSWORD + "\n", 2,
             "velm: --email is required with --password-stdin\n"),
            (["--email", "ada@example.com", "--password-stdin"], "", 1,
             "velm: cannot read command input\n"),
            (["--email", "ada@example.com", "--password-stdin"], "\n", 2,
             "velm: email and password are required\n"),
            (["--email", "ada@example.com"], "", 1, "Password: velm: cannot read password\n"),
            (["--email", "ada@example.com", "--output", "json"], "", 1,
             'Password: {"code":"INTERNAL_ERROR","httpStatus":null,'
             '"message":"cannot read password"}\n'),
        ]
        for extra, stdin, status, stderr in cases:
            with self.subTest(extra=extra, stdin=stdin):
                self.emulator.clear_requests()
                result = self.velm("auth", "login", *extra, stdin=stdin)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, "", stderr), result)
                self.assertEqual(self.emulator.requests(), [])
        self.assertFalse(os.path.exists(self.config_dir))

    def test_login_to_a_named_profile_creates_it(self):
        result = self.velm("auth", "login", "--profile", "ci", "--email", "ada@example.com",
                           "--password-stdin", stdin=PASSWORD + "\n")
        self.assertEqual(result.status, 0, result)
        listed = self.velm("profile", "list", "--output", "json")
        self.assertEqual(json.loads(listed.stdout), [
            {"active": True, "name": "ci", "serverUrl": self.emulator.origin, "workspaceId": None}
        ])
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))

    def test_service_failures_map_to_exit_statuses(self):
        env = {"VELMORA_ACCESS_TOKEN": self.user["token"]}
        cases = [
            (500, [], 1, "velm: Velmora API returned HTTP 500\n"),
            (404, ["--output", "json"], 5,
             '{"code":"NOT_FOUND","httpStatus":404,"message":"gone"}\n'),
            (403, [], 4, "velm: gone\n"),
        ]
        for status, extra, exit_status, stderr in cases:
            with self.subTest(status=status):
                body = {"message": "gone"} if status != 500 else None
                fault = {"path": "/api/v1/user/me", "status": status}
                if body is not None:
                    fault["body"] = body
                self.emulator.add_fault(**fault)
                result = self.velm("auth", "whoami", *extra, env=env)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (exit_status, "", stderr), result)
        self.emulator.control("POST", "/tokens/revoke", {"token": self.user["token"]})
        expired = self.velm("auth", "whoami", env=env)
        self.assertEqual((expired.status, expired.stderr),
                         (3, "velm: invalid or expired access token\n"))
        self.assert_no_secrets(self.user["token"])


@skip_on_windows("drives a POSIX pseudo-terminal; the console reader has unit tests")
class TerminalPasswordTest(VelmTestCase):
    """The password prompt at a real (pseudo-)terminal."""

    def setUp(self):
        super().setUp()
        self.new_user(email="ada@example.com", handle="ada.l", password=PASSWORD)
        self.master, self.slave = os.openpty()
        self.addCleanup(os.close, self.master)
        self.addCleanup(os.close, self.slave)

    def start_login(self):
        return subprocess.Popen(
            [velm_binary(), "auth", "login", "--email", "ada@example.com"],
            stdin=self.slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=self.base_environment(), cwd=self.work_dir)

    def echo_on(self):
        return bool(termios.tcgetattr(self.slave)[3] & termios.ECHO)

    def wait_for_hidden_input(self):
        deadline = time.monotonic() + 20
        while self.echo_on():
            self.assertLess(time.monotonic(), deadline, "velm never turned echo off")
            time.sleep(0.01)

    def terminal_output(self):
        selector = selectors.DefaultSelector()
        selector.register(self.master, selectors.EVENT_READ)
        seen = b""
        while selector.select(0.2):
            seen += os.read(self.master, 4096)
        return seen

    def capture(self, process, stdout, stderr):
        completed = types.SimpleNamespace(stdout=stdout, stderr=stderr,
                                          returncode=process.returncode)
        self.captured.append(VelmResult(["auth", "login", "(terminal)"], completed))

    def test_typed_password_is_not_echoed(self):
        process = self.start_login()
        self.wait_for_hidden_input()
        # A mistyped character erased with DEL, then Enter.
        os.write(self.master, PASSWORD[:5].encode() + b"X\x7f" + PASSWORD[5:].encode() + b"\r")
        stdout, stderr = process.communicate(timeout=30)
        self.capture(process, stdout, stderr)
        self.assertEqual((process.returncode, stderr), (0, b"Password: \n"), stdout)
        self.assertTrue(self.echo_on())
        self.assertNotIn(PASSWORD[5:].encode(), self.terminal_output())
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))

    def test_interrupt_at_the_prompt_restores_echo(self):
        process = self.start_login()
        self.wait_for_hidden_input()
        os.write(self.master, b"half")
        time.sleep(0.1)
        process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=30)
        self.capture(process, stdout, stderr)
        self.assertEqual(process.returncode, -signal.SIGINT)
        self.assertEqual(stdout, b"")
        self.assertTrue(self.echo_on(), "the terminal was left without echo")
        self.assertFalse(os.path.exists(self.config_dir))


@unittest.skipUnless(WINDOWS, "the Windows console; POSIX terminals have their own test above")
class ConsolePasswordTest(VelmTestCase):
    """The password prompt at a console: wine gives velm.exe a console on a pseudo-terminal."""

    def test_typed_password_is_not_echoed(self):
        self.new_user(email="ada@example.com", handle="ada.l", password=PASSWORD)
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        process = subprocess.Popen(
            [*velm_command(), "auth", "login", "--email", "ada@example.com"],
            stdin=slave, stdout=slave, stderr=slave, env=self.base_environment(),
            cwd=self.work_dir)
        os.close(slave)
        selector = selectors.DefaultSelector()
        selector.register(master, selectors.EVENT_READ)
        seen = b""

        def read_until(done, seconds):
            nonlocal seen
            deadline = time.monotonic() + seconds
            while not done() and time.monotonic() < deadline:
                if selector.select(0.2):
                    try:
                        seen += os.read(master, 4096)
                    except OSError:  # the console closed
                        break

        # The console draws the prompt one character at a time, its colon last.
        read_until(lambda: b":" in seen, 60)
        self.assertIn(b":", seen, "no password prompt")
        # Wine's console host takes the pseudo-terminal out of its echoing line mode on its own
        # schedule; keys typed before that are echoed by the terminal itself, whatever velm does.
        deadline = time.monotonic() + 30
        while termios.tcgetattr(master)[3] & termios.ECHO and time.monotonic() < deadline:
            read_until(lambda: False, 0.1)
        # A mistyped character erased with backspace, then Enter.
        os.write(master, PASSWORD[:5].encode() + b"X\x7f" + PASSWORD[5:].encode() + b"\r")
        read_until(lambda: process.poll() is not None, 60)
        self.assertEqual(process.wait(timeout=30), 0, seen)
        self.captured.append(VelmResult(["auth", "login", "(console)"], types.SimpleNamespace(
            stdout=seen, stderr=b"", returncode=process.returncode)))
        self.assertNotIn(PASSWORD[5:].encode(), seen)
        self.assertEqual(self.velm("auth", "whoami", "--quiet").status, 0)
        self.assert_no_secrets(PASSWORD)


class BrowserLoginTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.new_user(email="ada@example.com", handle="ada.l")
        self.emulator.browser_login_settings(pollIntervalSeconds=1, expiresInSeconds=60)

    def test_approval_in_the_browser_signs_in(self):
        result = self.velm("auth", "login", "--output", "json",
                           env={"VELM_E2E_APPROVE_EMAIL": "ada@example.com"})
        self.assertEqual(result.status, 0, result)
        (address,) = self.browser_addresses()
        self.assertTrue(address.startswith(
            self.emulator.origin + "/#/cli-auth?authorizationCode="), address)
        self.assertEqual(result.stderr,
                         "If the browser does not open, visit:\n" + address + "\n"
                         "Waiting for authentication...\n"
                         "Opening Velmora login in your browser...\n")
        (user,) = self.emulator.stored("users")
        self.assertEqual(result.stdout, user_json(user))

        log = self.emulator.requests()
        (request,) = [r for r in log if r["path"] == "/api/v1/user/cli/login/request"]
        polls = [r for r in log if r["path"] == "/api/v1/user/cli/token"]
        self.assertGreaterEqual(len(polls), 1)
        sent = json.loads(request["body"])
        verifier = json.loads(polls[0]["body"])["codeVerifier"]
        digest = hashlib.sha256(verifier.encode("ascii")).digest()
        self.assertEqual(sent["codeChallenge"],
                         base64.urlsafe_b64encode(digest).decode().rstrip("="))
        self.assertTrue(address.endswith("&state=" + sent["state"]))
        for call in [request] + polls:
            self.assertNotIn("Authorization", call["headers"])
            self.assertNotIn("velmora-token", call["headers"])
        self.assertEqual(self.velm("auth", "whoami", "--quiet").stdout, user["id"] + "\n")
        self.assert_no_secrets(verifier, *self.emulator.stored("tokens"))

    def test_browser_that_cannot_be_started(self):
        missing = os.path.join(self.work_dir, "no-such-browser")
        result = self.velm("auth", "login", env={"VELM_BROWSER": missing})
        self.assertEqual((result.status, result.stdout), (1, ""), result)
        lines = result.stderr.splitlines()
        self.assertEqual(lines[0], "If the browser does not open, visit:")
        self.assertEqual(lines[2:], [
            "Waiting for authentication...",
            "Opening Velmora login in your browser...",
            "velm: cannot open the browser; set VELM_BROWSER to a browser command",
        ])
        self.assertEqual(
            [r["path"] for r in self.emulator.requests()], ["/api/v1/user/cli/login/request"])
        self.assertFalse(os.path.exists(self.config_dir))

    @skip_on_windows("the environment is UTF-16 there; wine decodes the byte before velm sees it")
    def test_browser_command_that_is_not_utf8(self):
        # "\udcff" reaches the environment as the single byte 0xFF.
        result = self.velm("auth", "login", env={"VELM_BROWSER": "/usr/bin/x\udcff"})
        self.assertEqual(result.status, 1, result)
        self.assertTrue(result.stderr.endswith(
            "velm: cannot open the browser; the login address is not valid UTF-8\n"), result)
        self.assertEqual(self.browser_addresses(), [])

    def test_pending_past_the_expiry_times_out(self):
        self.emulator.browser_login_settings(
            expiresInSeconds=1, pollIntervalSeconds=2, pendingAfterExpiry=True)
        result = self.velm("auth", "login")
        self.assertEqual((result.status, result.stdout), (1, ""), result)
        self.assertTrue(result.stderr.endswith("velm: Velm browser login timed out\n"), result)
        polls = [r for r in self.emulator.requests() if r["path"] == "/api/v1/user/cli/token"]
        self.assertEqual(len(polls), 2)
        self.assertFalse(os.path.exists(self.config_dir))
        self.assert_no_secrets(json.loads(polls[0]["body"])["codeVerifier"])

    def test_denied_sign_in_ends_with_the_service_error(self):
        browser = os.path.join(self.work_dir, "deny.py")
        with open(browser, "w") as script:
            script.write(DENYING_BROWSER)
        os.chmod(browser, 0o700)
        result = self.velm("auth", "login", "--output", "json", env={"VELM_BROWSER": browser})
        self.assertEqual((result.status, result.stdout), (4, ""), result)
        self.assertTrue(result.stderr.endswith(
            '{"code":"FORBIDDEN","httpStatus":403,"message":"browser login was denied"}\n'),
            result)
        self.assertFalse(os.path.exists(self.config_dir))


class PlainHttpTest(VelmTestCase):
    use_https = False

    def test_sign_in_over_plain_http_needs_the_opt_in(self):
        self.new_user(email="ada@example.com", handle="ada.l", password=PASSWORD)
        login = self.velm("auth", "login", "--email", "ada@example.com", "--password-stdin",
                          stdin=PASSWORD + "\n")
        self.assertEqual(login.status, 0, login)
        refused = self.velm("auth", "whoami", env={"VELMORA_ALLOW_INSECURE_HTTP": None})
        self.assertEqual((refused.status, refused.stderr),
                         (2, "velm: Velmora server URL must use HTTPS\n"))
        whoami = self.velm("auth", "whoami", "--quiet")
        self.assertEqual(whoami.status, 0, whoami)
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))


if __name__ == "__main__":
    unittest.main()
