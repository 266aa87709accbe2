"""velm against the emulator: service status, sign-up and sign-in (password and browser)
and the release check."""

import json
import os
import unittest

from harness import VelmTestCase

PASSWORD = "correct horse battery staple"


class StatusTest(VelmTestCase):
    def test_available_service(self):
        result = self.velm("status")
        self.assertEqual(result.status, 0, result)
        self.assertEqual(
            result.stdout, "Velmora is available at %s (HTTP 200)\n" % self.emulator.origin
        )
        (request,) = self.emulator.requests()
        self.assertEqual((request["method"], request["path"]), ("GET", "/"))
        self.assertEqual(request["headers"]["Accept"], "text/html, application/json")
        self.assertEqual(request["headers"]["User-Agent"], "Velm/0.1.1")
        self.assertNotIn("Authorization", request["headers"])

    def test_unavailable_service(self):
        cases = [
            ([], 1, "", "Velmora at %s returned HTTP 503\n" % self.emulator.origin),
            (["--quiet"], 1, "", ""),
        ]
        for extra, status, stdout, stderr in cases:
            with self.subTest(extra=extra):
                self.emulator.add_fault(path="/", status=503, body={"message": "maintenance"})
                result = self.velm("status", *extra)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, stdout, stderr), result)

    def test_json_report(self):
        self.emulator.add_fault(path="/", status=503)
        result = self.velm("status", "--output", "json")
        self.assertEqual(result.status, 1, result)
        self.assertEqual(
            json.loads(result.stdout),
            {"available": False, "server": self.emulator.origin, "statusCode": 503},
        )

    def test_a_404_root_still_counts_as_available(self):
        self.emulator.add_fault(path="/", status=404, body={"message": "no page"})
        result = self.velm("status")
        self.assertEqual(result.status, 0, result)
        self.assertIn("(HTTP 404)", result.stdout)


class PasswordSignInTest(VelmTestCase):
    def test_signup_stores_the_token_privately(self):
        result = self.velm(
            "auth", "signup", "--name", "Ada Lovelace", "--email", "ada@example.com",
            "--handle", "ada", "--password-stdin", stdin=PASSWORD + "\n",
        )
        self.assertEqual(result.status, 0, result)
        self.assertIn("ada@example.com", result.stdout)
        signup = self.emulator.requests()[-1]
        self.assertEqual(signup["path"], "/api/v1/user/signup")
        self.assertEqual(json.loads(signup["body"])["password"], PASSWORD)
        credentials = os.path.join(self.config_dir, "credentials.json")
        self.assert_owner_only(credentials)
        tokens = list(self.emulator.stored("tokens"))
        self.assertEqual(len(tokens), 1)

        whoami = self.velm("auth", "whoami", "--output", "json")
        self.assertEqual(whoami.status, 0, whoami)
        self.assertEqual(json.loads(whoami.stdout)["handle"], "ada")
        me = self.emulator.requests()[-1]
        self.assertEqual(me["headers"]["Authorization"], "Bearer " + tokens[0])
        self.assertEqual(me["headers"]["velmora-token"], tokens[0])
        self.assert_no_secrets(PASSWORD, tokens[0])

    def test_login_logout_and_refused_login(self):
        self.new_user(email="ada@example.com", password=PASSWORD)
        wrong = self.velm("auth", "login", "--email", "ada@example.com", "--password-stdin",
                          stdin="not the password\n")
        self.assertEqual((wrong.status, wrong.stderr), (3, "velm: invalid email or password\n"))
        self.assertFalse(os.path.exists(os.path.join(self.config_dir, "credentials.json")))

        login = self.velm("auth", "login", "--email", "ada@example.com", "--password-stdin",
                          stdin=PASSWORD + "\n")
        self.assertEqual(login.status, 0, login)
        self.assertEqual(self.velm("auth", "whoami").status, 0)
        logout = self.velm("auth", "logout")
        self.assertEqual(logout.stdout, "Logged out from profile default\n")
        after = self.velm("auth", "whoami")
        self.assertEqual(after.status, 2, after)
        self.assertIn("not authenticated", after.stderr)
        self.assert_no_secrets(PASSWORD, *self.emulator.stored("tokens"))

    def test_expired_token_gives_status_3(self):
        user = self.new_user()
        result = self.velm("auth", "whoami", env={"VELMORA_ACCESS_TOKEN": user["token"]})
        self.assertEqual(result.status, 0, result)
        self.emulator.control("POST", "/tokens/revoke", {"token": user["token"]})
        result = self.velm("auth", "whoami", env={"VELMORA_ACCESS_TOKEN": user["token"]})
        self.assertEqual((result.status, result.stderr),
                         (3, "velm: invalid or expired access token\n"))


class BrowserSignInTest(VelmTestCase):
    def test_browser_approval_signs_in(self):
        self.new_user(email="ada@example.com")
        self.emulator.browser_login_settings(pollIntervalSeconds=1)
        result = self.velm("auth", "login", env={"VELM_E2E_APPROVE_EMAIL": "ada@example.com"})
        self.assertEqual(result.status, 0, result)
        (address,) = self.browser_addresses()
        self.assertTrue(address.startswith(self.emulator.origin + "/#/cli-auth?authorizationCode="))
        self.assertIn("If the browser does not open, visit:\n" + address + "\n", result.stderr)
        self.assertIn("ada@example.com", result.stdout)
        polls = [r for r in self.emulator.requests() if r["path"] == "/api/v1/user/cli/token"]
        self.assertGreaterEqual(len(polls), 1)
        for poll in polls:
            self.assertNotIn("Authorization", poll["headers"])
        verifier = json.loads(polls[0]["body"])["codeVerifier"]
        self.assertEqual(len(verifier), 43)
        self.assertEqual(self.velm("auth", "whoami").status, 0)
        self.assert_no_secrets(verifier, *self.emulator.stored("tokens"))

    def test_expired_browser_login_times_out(self):
        self.emulator.browser_login_settings(
            expiresInSeconds=1, pollIntervalSeconds=2, pendingAfterExpiry=True
        )
        result = self.velm("auth", "login")
        self.assertEqual((result.status, result.stderr.splitlines()[-1]),
                         (1, "velm: Velm browser login timed out"), result)


class UpdateCheckTest(VelmTestCase):
    def manifest(self, version):
        artifact = {"arch": "amd64", "url": "https://downloads.example/velm-%s" % version,
                    "sha256": "ab" * 32}
        return {
            "version": version,
            "publishedAt": "2026-11-30",
            "artifacts": [dict(artifact, os=name) for name in ("windows", "linux")],
        }

    def test_newer_release_is_reported(self):
        self.emulator.publish_release(self.manifest("0.2.0"))
        result = self.velm("update", "check", "--output", "json")
        self.assertEqual(result.status, 0, result)
        report = json.loads(result.stdout)
        self.assertEqual((report["currentVersion"], report["latestVersion"],
                          report["updateAvailable"]), ("0.1.1", "0.2.0", True))
        (request,) = self.emulator.requests()
        self.assertEqual(request["path"], "/velm/latest.json")
        self.assertNotIn("Authorization", request["headers"])

    def test_same_version_and_broken_manifest(self):
        self.emulator.publish_release(self.manifest("0.1.1"))
        same = self.velm("update", "check", "--quiet")
        self.assertEqual((same.status, same.stdout), (0, "0.1.1\n"))
        self.emulator.publish_release(raw_body="<html>", status=200)
        broken = self.velm("update", "check")
        self.assertEqual((broken.status, broken.stderr),
                         (1, "velm: Velm release server returned an invalid manifest\n"))
        self.emulator.publish_release(raw_body="", status=503)
        down = self.velm("update", "check")
        self.assertEqual((down.status, down.stderr),
                         (1, "velm: Velm release server returned HTTP 503\n"))


class PlainHttpTest(VelmTestCase):
    use_https = False

    def test_status_over_plain_http_needs_the_opt_in(self):
        allowed = self.velm("status")
        self.assertEqual(allowed.status, 0, allowed)
        refused = self.velm("status", env={"VELMORA_ALLOW_INSECURE_HTTP": None})
        self.assertEqual((refused.status, refused.stderr),
                         (2, "velm: Velmora server URL must use HTTPS\n"))


if __name__ == "__main__":
    unittest.main()
