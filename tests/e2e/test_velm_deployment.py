"""velm agent and target against the emulator: agent listing, enrollment tokens and revocation;
target creation from a configuration file or standard input, update with the revision read,
disable and enable, and the failures of each."""

import json
import os
import unittest

from test_velm_auth import table
from test_velm_groups import SignedInTestCase

AGENT_HEADERS = ["ID", "NAME", "STATUS", "VERSION", "LAST SEEN", "CERTIFICATE EXPIRES"]
TARGET_HEADERS = ["ID", "NAME", "REFERENCE", "KIND", "STRATEGY", "AGENT", "REVISION", "ENABLED"]
LIST_HEADERS = ["ID", "NAME", "REFERENCE", "KIND", "STRATEGY", "AGENT", "ENABLED"]


class AgentTest(SignedInTestCase):
    def seed_agent(self, name, **fields):
        record = {"name": name, "status": "ONLINE", "lastSeenAt": "", "certificateExpiresAt": "",
                  "agentVersion": "", **fields}
        return self.emulator.seed("agents", [record],
                                  workspace_id=self.user["workspaceId"])[0]

    def test_list_and_revoke(self):
        builder = self.seed_agent("builder", agentVersion="1.4.0",
                                  lastSeenAt="2026-12-01T10:00:00Z")
        self.assertEqual(self.ok("agent", "list").stdout, table(
            AGENT_HEADERS, [builder["id"], "builder", "ONLINE", "1.4.0", "2026-12-01T10:00:00Z",
                            "-"]))
        declined = self.velm("agent", "delete", "builder", stdin="n\n")
        self.assertEqual((declined.status, declined.stdout, declined.stderr),
                         (0, "Deployment-agent revocation cancelled\n",
                          "Revoke deployment agent 'builder'? [y/N] "))
        revoked = self.ok("agent", "delete", "builder", "--yes", "--output", "json")
        self.assertEqual(json.loads(revoked.stdout), {"id": builder["id"], "revoked": True})
        self.assertEqual(self.ok("agent", "list", "--quiet").stdout, "")
        missing = self.velm("agent", "delete", "builder", "--yes")
        self.assertEqual((missing.status, missing.stderr),
                         (2, "velm: deployment agent not found: builder\n"))

    def test_enrollment_token(self):
        shown = self.ok("agent", "enrollment-token", "builder", "--expires-in", "3600")
        token = self.emulator.stored("enrollmentTokens")[0]
        self.assertEqual(shown.stdout,
                         table(["EXPIRES", "TOKEN"], [token["expiresAt"], token["token"]]) +
                         "Store this token now; it cannot be retrieved again.\n")
        posted = [r for r in self.emulator.requests() if r["method"] == "POST"]
        self.assertEqual(json.loads(posted[-1]["body"]),
                         {"agentName": "builder", "expiresInSeconds": 3600})
        for value in ("0", "-5", "+5", "1h", "123456789012345678901"):
            with self.subTest(value=value):
                result = self.velm("agent", "enrollment-token", "b", "--expires-in", value)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (2, "", "velm: --expires-in must be a positive integer\n"))
        self.assertEqual(len(self.emulator.stored("enrollmentTokens")), 1)
        # The token is shown once and kept nowhere by velm.
        for root in (self.home, self.config_home):
            for directory, _, files in os.walk(root):
                for name in files:
                    with open(os.path.join(directory, name)) as stored:
                        self.assertNotIn(token["token"], stored.read())


class TargetTest(SignedInTestCase):
    def write_file(self, name, text):
        path = os.path.join(self.work_dir, name)
        with open(path, "w") as written:
            written.write(text)
        return path

    def create_web(self):
        return json.loads(self.ok(
            "target", "create", "web", "--reference", "web-1", "--kind", "container",
            "--strategy", "docker-compose", "--config", "-", "--output", "json",
            stdin='{"port": 8080,\n "env": {"A": "1"}}\n').stdout)

    def test_create_show_update_disable_enable(self):
        created = self.create_web()
        target_id = created["id"]
        self.assertEqual((created["targetKind"], created["updateStrategy"], created["revision"],
                          created["configuration"], created["agentId"]),
                         ("CONTAINER", "DOCKER_COMPOSE", 1, {"port": 8080, "env": {"A": "1"}},
                          None))
        shown = self.ok("target", "show", "web-1")
        self.assertEqual(shown.stdout, table(
            TARGET_HEADERS,
            [target_id, "web", "web-1", "CONTAINER", "DOCKER_COMPOSE", "-", "1", "yes"]) +
            '\nConfiguration: {"env":{"A":"1"},"port":8080}\n')

        config = self.write_file("swarm.json", '{"replicas": 3}')
        updated = self.ok("target", "update", "web", "--kind", "swarm", "--strategy",
                          "DOCKER-STACK", "--config", config, "--name", "web-swarm")
        self.assertEqual(updated.stdout, table(
            TARGET_HEADERS,
            [target_id, "web-swarm", "web-1", "SWARM", "DOCKER_STACK", "-", "2", "yes"]) +
            '\nConfiguration: {"replicas":3}\n')
        put = [r for r in self.emulator.requests() if r["method"] == "PUT"][-1]
        self.assertEqual(json.loads(put["body"])["revision"], 1)

        cleared = self.ok("target", "update", "web-swarm", "--clear-agent", "--quiet")
        self.assertEqual(cleared.stdout, target_id + "\n")
        put = json.loads([r for r in self.emulator.requests() if r["method"] == "PUT"][-1]["body"])
        self.assertEqual(put, {"agentId": None, "name": "web-swarm", "referenceName": "web-1",
                               "targetKind": "SWARM", "updateStrategy": "DOCKER_STACK",
                               "configuration": {"replicas": 3}, "revision": 2})

        disabled = self.ok("target", "disable", "web-1", "--output", "json")
        self.assertEqual(json.loads(disabled.stdout), {"enabled": False, "id": target_id})
        self.assertEqual(self.ok("target", "list").stdout, table(
            LIST_HEADERS, [target_id, "web-swarm", "web-1", "SWARM", "DOCKER_STACK", "-", "no"]))
        self.assertEqual(self.ok("target", "disable", "web-swarm").stdout,
                         "Disabled deployment target web-swarm\n")
        enabled = json.loads(self.ok("target", "enable", target_id, "--output", "json").stdout)
        self.assertTrue(enabled["enabled"])

    def test_failures(self):
        array = self.write_file("array.json", "[1, 2]")
        broken = self.write_file("broken.json", '{"a":')
        missing = os.path.join(self.work_dir, "missing.json")
        create = ["target", "create", "api", "--reference", "api-1", "--kind", "machine",
                  "--strategy", "docker-compose", "--config"]
        cases = [
            (create[:-5] + ["--kind", "vm", "--strategy", "docker-compose", "--config", array], 2,
             "velm: --kind has an invalid value: vm\n"),
            (create + [array], 2, "velm: deployment target configuration must be a JSON object\n"),
            (create + [missing], 1, "velm: cannot open file: " + missing + "\n"),
            (["target", "update", "nope", "--name", "x"], 2,
             "velm: deployment target not found: nope\n"),
            (["target", "update", "web"], 2,
             "velm: target update requires at least one changed field\n"),
            (["target", "update", "web", "--agent", "a", "--clear-agent"], 2,
             "velm: --agent and --clear-agent cannot be used together\n"),
            (create[:3] + ["--reference", "web-1", "--kind", "machine", "--strategy",
                           "docker-compose", "--config", "-"], 6,
             "velm: reference name is already used: web-1\n"),
        ]
        self.create_web()
        for arguments, status, stderr in cases:
            with self.subTest(arguments=arguments):
                result = self.velm(*arguments, stdin="{}")
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, "", stderr))
        parse = self.velm(*create, broken)
        self.assertEqual(parse.status, 2)
        self.assertTrue(parse.stderr.startswith(
            "velm: cannot parse deployment target configuration: "), parse.stderr)
        self.assertEqual(len(self.emulator.stored("targets")), 1)


if __name__ == "__main__":
    unittest.main()
