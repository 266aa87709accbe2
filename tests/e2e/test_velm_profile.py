"""velm profile against a real configuration directory: create, list, show, use and delete,
their files, confirmations and failure reports. Profiles never contact the service."""

import json
import os
import unittest

from harness import VelmTestCase
from test_velm_auth import table

HEADERS = ["ACTIVE", "NAME", "SERVER", "WORKSPACE"]


class ProfileTest(VelmTestCase):
    def read_json(self, name):
        with open(os.path.join(self.config_dir, name)) as stored:
            return json.load(stored)

    def create(self, name, server):
        result = self.velm("profile", "create", name, "--server", server)
        self.assertEqual(result.status, 0, result)
        return result

    def test_create_list_show_and_use(self):
        first = self.create("ci", "https://api.ci.example:8443//")
        self.assertEqual(first.stdout, table(HEADERS, ["*", "ci", "https://api.ci.example:8443", "-"]))
        second = self.velm("profile", "create", "Zed", "--server", "https://zed.example",
                           "--output", "json")
        self.assertEqual(second.stdout, '{"active":false,"name":"Zed",'
                                        '"serverUrl":"https://zed.example","workspaceId":null}\n')
        with open(os.path.join(self.config_dir, "profiles.json")) as stored:
            text = stored.read()
        self.assertEqual(json.loads(text), {"activeProfile": "ci", "profiles": [
            {"name": "ci", "serverUrl": "https://api.ci.example:8443", "workspaceId": None},
            {"name": "Zed", "serverUrl": "https://zed.example", "workspaceId": None},
        ]})
        self.assertTrue(text.startswith('{\n  "activeProfile": "ci",\n'), text)

        listed = self.velm("profile", "list")
        self.assertEqual(listed.stdout, table(
            HEADERS, ["", "Zed", "https://zed.example", "-"],
            ["*", "ci", "https://api.ci.example:8443", "-"]))
        self.assertEqual(self.velm("profile", "list", "--quiet").stdout, "Zed\nci\n")

        used = self.velm("profile", "use", "Zed")
        self.assertEqual((used.status, used.stdout), (0, "Active profile: Zed\n"))
        self.assertEqual(self.velm("profile", "use", "ci", "--output", "json").stdout,
                         '{"active":true,"profile":"ci"}\n')
        shown = self.velm("profile", "show", "--profile", "Zed", "--quiet")
        self.assertEqual(shown.stdout, "Zed\n")
        self.assertEqual(self.velm("profile", "show").stdout,
                         table(HEADERS, ["*", "ci", "https://api.ci.example:8443", "-"]))
        # Nothing here talks to the service.
        self.assertEqual(self.emulator.requests(), [])

    def test_failures(self):
        missing = self.velm("profile", "show")
        self.assertEqual((missing.status, missing.stdout, missing.stderr),
                         (2, "", "velm: profile not found: default\n"))
        self.create("ci", "https://ci.example")
        cases = [
            (["profile", "create", "ci", "--server", "https://x.example"],
             "velm: profile already exists: ci\n"),
            (["profile", "create", "web", "--server", "http://x.example"],
             "velm: Velmora server URL must use HTTPS\n"),
            (["profile", "create", "web", "--server", "https://x.example/path"],
             "velm: Velmora server URL must contain only scheme and authority\n"),
            (["profile", "use", "nope", "--output", "json"],
             '{"code":"INVALID_ARGUMENT","httpStatus":null,"message":"profile not found: nope"}\n'),
            (["profile", "delete", "nope", "--yes"], "velm: profile not found: nope\n"),
        ]
        for arguments, stderr in cases:
            with self.subTest(arguments=arguments):
                result = self.velm(*arguments, env={"VELMORA_ALLOW_INSECURE_HTTP": None})
                self.assertEqual((result.status, result.stdout, result.stderr), (2, "", stderr))
        self.assertEqual([p["name"] for p in self.read_json("profiles.json")["profiles"]], ["ci"])

    def test_delete_asks_first(self):
        self.create("ci", "https://ci.example")
        self.create("dev", "https://dev.example")
        self.velm("profile", "use", "dev")
        with open(os.path.join(self.config_dir, "credentials.json"), "w") as stored:
            json.dump({"ci": "ci-token-1234", "dev": "dev-token-5678"}, stored)
        os.chmod(os.path.join(self.config_dir, "credentials.json"), 0o600)

        cases = [
            ([], "Yes\n", 0, "Profile deletion cancelled\n", "Delete profile 'dev'? [y/N] "),
            (["--quiet"], "n\n", 0, "", "Delete profile 'dev'? [y/N] "),
            ([], "", 1, "", "Delete profile 'dev'? [y/N] velm: cannot read command input\n"),
            (["--output", "json"], "y\n", 2, "",
             '{"code":"INVALID_ARGUMENT","httpStatus":null,'
             '"message":"--yes is required for destructive commands with --output json"}\n'),
        ]
        for extra, stdin, status, stdout, stderr in cases:
            with self.subTest(extra=extra, stdin=stdin):
                result = self.velm("profile", "delete", "dev", *extra, stdin=stdin)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, stdout, stderr), result)
        self.assertEqual(len(self.read_json("profiles.json")["profiles"]), 2)

        deleted = self.velm("profile", "delete", "dev", stdin="YES\n")
        self.assertEqual((deleted.status, deleted.stdout), (0, "Deleted profile dev\n"))
        self.assertEqual(self.read_json("credentials.json"), {"ci": "ci-token-1234"})
        self.assertEqual(self.read_json("profiles.json")["activeProfile"], "ci")
        last = self.velm("profile", "delete", "ci", "--yes", "--output", "json")
        self.assertEqual(last.stdout, '{"deleted":true,"profile":"ci"}\n')
        self.assertEqual(self.read_json("profiles.json"), {"activeProfile": None, "profiles": []})
        self.assertEqual(self.read_json("credentials.json"), {})
        self.assert_no_secrets("ci-token-1234", "dev-token-5678")


if __name__ == "__main__":
    unittest.main()
