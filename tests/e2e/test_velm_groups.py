"""velm variable-group and secret-group against the emulator: list, show, create, set, unset and
delete, their confirmations and failures. Secret values must never come back out of velm: not on
its streams, not on the terminal, not in a configuration file."""

import json
import os
import selectors
import subprocess
import termios
import time
import types
import unittest

from harness import VelmResult, VelmTestCase, skip_on_windows, velm_binary
from test_velm_auth import table

GROUP_HEADERS = ["ID", "NAME", "DESCRIPTION"]
SECRET = "s3cr3t-Value-that-must-stay-hidden"


class SignedInTestCase(VelmTestCase):
    """A signed-in user whose profile has the personal workspace active."""

    def setUp(self):
        super().setUp()
        self.user = self.new_user()
        os.makedirs(self.config_dir)
        with open(os.path.join(self.config_dir, "profiles.json"), "w") as profiles:
            json.dump({"activeProfile": "default", "profiles": [
                {"name": "default", "serverUrl": self.emulator.origin,
                 "workspaceId": self.user["workspaceId"]}]}, profiles)

    def base_environment(self):
        env = super().base_environment()
        env["VELMORA_ACCESS_TOKEN"] = self.user["token"]
        return env

    def ok(self, *args, stdin=None):
        result = self.velm(*args, stdin=stdin)
        self.assertEqual((result.status, result.stderr), (0, ""), result)
        return result


class VariableGroupTest(SignedInTestCase):
    def test_create_set_show_unset_and_delete(self):
        created = json.loads(self.ok("variable-group", "create", "build", "--description",
                                     "CI settings", "--output", "json").stdout)
        group_id = created["id"]
        self.assertEqual((created["name"], created["description"], created["variables"]),
                         ("build", "CI settings", []))
        self.ok("variable-group", "create", "release")

        listed = self.ok("variable-group", "list")
        release_id = self.ok("variable-group", "show", "release", "--quiet").stdout.strip()
        self.assertEqual(listed.stdout, table(GROUP_HEADERS, [group_id, "build", "CI settings"],
                                              [release_id, "release", "-"]))

        self.ok("variable-group", "set", "build", "KEY=a=b", "--quiet")
        updated = self.ok("variable-group", "set", group_id, "EMPTY=")
        shown = self.ok("variable-group", "show", "build")
        body = json.loads(self.ok("variable-group", "show", "build", "--output", "json").stdout)
        ids = {v["name"]: v["id"] for v in body["variables"]}
        self.assertEqual([(v["name"], v["value"]) for v in body["variables"]],
                         [("KEY", "a=b"), ("EMPTY", "")])
        expected = (table(GROUP_HEADERS, [group_id, "build", "CI settings"]) + "\n" +
                    table(["VARIABLE ID", "NAME", "VALUE"], [ids["KEY"], "KEY", "a=b"],
                          [ids["EMPTY"], "EMPTY", ""]))
        self.assertEqual(shown.stdout, expected)
        self.assertEqual(updated.stdout, expected)

        self.ok("variable-group", "unset", "build", "KEY", "--quiet")
        body = json.loads(self.ok("variable-group", "show", "build", "--output", "json").stdout)
        self.assertEqual([v["name"] for v in body["variables"]], ["EMPTY"])

        declined = self.velm("variable-group", "delete", "build", stdin="Yes\n")
        self.assertEqual((declined.status, declined.stdout, declined.stderr),
                         (0, "Variable-group deletion cancelled\n",
                          "Delete variable group 'build'? [y/N] "))
        deleted = self.ok("variable-group", "delete", "build", "--yes")
        self.assertEqual(deleted.stdout, "Deleted variable group build\n")
        self.assertEqual(self.ok("variable-group", "list", "--quiet").stdout, release_id + "\n")

    def test_failures(self):
        self.ok("variable-group", "create", "build")
        cases = [
            (["variable-group", "set", "build", "=v"], 2,
             "velm: variable assignment must use NAME=VALUE\n"),
            (["variable-group", "set", "build", "FLAG"], 2,
             "velm: variable assignment must use NAME=VALUE\n"),
            (["variable-group", "show", "Build"], 2, "velm: variable group not found: Build\n"),
            (["variable-group", "unset", "build", "NOPE"], 2,
             "velm: variable not found in group: NOPE\n"),
            (["variable-group", "delete", "build", "--output", "json"], 2,
             '{"code":"INVALID_ARGUMENT","httpStatus":null,'
             '"message":"--yes is required for destructive commands with --output json"}\n'),
        ]
        for arguments, status, stderr in cases:
            with self.subTest(arguments=arguments):
                result = self.velm(*arguments)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, "", stderr))
        signed_out = self.velm("variable-group", "list", env={"VELMORA_ACCESS_TOKEN": None})
        self.assertEqual((signed_out.status, signed_out.stderr),
                         (2, "velm: not authenticated; run 'velm auth login'\n"))


class SecretGroupTest(SignedInTestCase):
    def stored_secrets(self):
        groups = self.emulator.stored("secretGroups")
        return {e["name"]: e["value"] for g in groups for e in g.get("_entries", [])}

    def test_secret_from_stdin_is_sent_and_never_shown(self):
        group_id = self.ok("secret-group", "create", "deploy", "--quiet").stdout.strip()
        piped = self.ok("secret-group", "set", "deploy", "TOKEN", "--stdin",
                        stdin=SECRET + "\r\n")
        self.assertEqual(self.stored_secrets(), {"TOKEN": SECRET})
        body = json.loads(self.ok("secret-group", "show", "deploy", "--output", "json").stdout)
        secret_id = body["secrets"][0]["id"]
        self.assertEqual(piped.stdout,
                         table(GROUP_HEADERS, [group_id, "deploy", "-"]) + "\n" +
                         table(["SECRET ID", "NAME", "CONFIGURED"], [secret_id, "TOKEN", "yes"]))
        as_json = self.ok("secret-group", "set", "deploy", "TOKEN", "--stdin", "--output", "json",
                          stdin=SECRET + "2\n")
        self.assertEqual(json.loads(as_json.stdout)["secrets"],
                         [{"id": secret_id, "name": "TOKEN", "configured": True}])
        self.assertEqual(self.stored_secrets(), {"TOKEN": SECRET + "2"})

        self.ok("secret-group", "unset", "deploy", "TOKEN")
        self.assertEqual(self.stored_secrets(), {})
        self.assert_no_secrets(SECRET, self.user["token"])

    def test_empty_or_missing_secret_changes_nothing(self):
        self.ok("secret-group", "create", "deploy")
        self.emulator.clear_requests()
        for arguments, stdin, status, stderr in [
            (["--stdin"], "", 2, "velm: secret value cannot be empty\n"),
            (["--stdin"], "\r\n", 2, "velm: secret value cannot be empty\n"),
            ([], "", 1, "Secret value: velm: cannot read password\n"),
        ]:
            with self.subTest(arguments=arguments, stdin=stdin):
                result = self.velm("secret-group", "set", "deploy", "TOKEN", *arguments,
                                   stdin=stdin)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, "", stderr))
        self.assertEqual({r["method"] for r in self.emulator.requests()}, {"GET"})
        self.assertEqual(self.stored_secrets(), {})

    def test_delete_in_json_mode(self):
        group_id = self.ok("secret-group", "create", "deploy", "--quiet").stdout.strip()
        deleted = self.ok("secret-group", "delete", "deploy", "--output", "json", "--yes")
        self.assertEqual(json.loads(deleted.stdout), {"deleted": True, "id": group_id})
        self.assertEqual(self.ok("secret-group", "list").stdout, table(GROUP_HEADERS))


@skip_on_windows("drives a POSIX pseudo-terminal; the console reader has unit tests")
class TerminalSecretTest(SignedInTestCase):
    """The secret prompt at a real (pseudo-)terminal: no echo, and nothing of the value on any
    stream."""

    def test_typed_secret_is_not_echoed(self):
        self.ok("secret-group", "create", "deploy")
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        process = subprocess.Popen(
            [velm_binary(), "secret-group", "set", "deploy", "TOKEN"],
            stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=self.base_environment(), cwd=self.work_dir)
        deadline = time.monotonic() + 20
        while termios.tcgetattr(slave)[3] & termios.ECHO:
            self.assertLess(time.monotonic(), deadline, "velm never turned echo off")
            time.sleep(0.01)
        os.write(master, SECRET.encode() + b"\r")
        stdout, stderr = process.communicate(timeout=30)
        selector = selectors.DefaultSelector()
        selector.register(master, selectors.EVENT_READ)
        echoed = b""
        while selector.select(0.2):
            echoed += os.read(master, 4096)
        self.captured.append(VelmResult(
            ["secret-group", "set", "(terminal)"],
            types.SimpleNamespace(stdout=stdout, stderr=stderr, returncode=process.returncode)))
        self.assertEqual((process.returncode, stderr), (0, b"Secret value: \n"), stdout)
        self.assertNotIn(SECRET.encode(), echoed)
        self.assertTrue(termios.tcgetattr(slave)[3] & termios.ECHO, "echo was not restored")
        self.assertEqual(
            {e["name"]: e["value"] for g in self.emulator.stored("secretGroups")
             for e in g["_entries"]}, {"TOKEN": SECRET})
        self.assert_no_secrets(SECRET)


if __name__ == "__main__":
    unittest.main()
