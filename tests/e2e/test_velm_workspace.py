"""velm workspace, organization, team and team member against the emulator over HTTPS: what is
printed in each mode, what is sent, what is stored in the profile, confirmations and failures."""

import json
import os
import unittest

from harness import VelmTestCase
from test_velm_auth import table

WORKSPACE_LIST = ["ID", "NAME", "SLUG", "ROLE", "PERSONAL"]
WORKSPACE = ["ID", "NAME", "SLUG", "ROLE"]
ORGANIZATION = ["ID", "NAME", "SLUG", "ROLE", "PERSONAL"]
TEAM = ["ID", "NAME", "SLUG", "MEMBERS"]
MEMBER = ["USER ID", "NAME", "EMAIL", "HANDLE", "JOINED"]


def flag(value):
    return "yes" if value else "no"


class SignedInTestCase(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.user = self.new_user(handle="ada")
        created = self.velm("profile", "create", "default", "--server", self.emulator.origin)
        self.assertEqual(created.status, 0, created)
        self.env = {"VELMORA_ACCESS_TOKEN": self.user["token"]}

    def run_ok(self, *args, stdin=None):
        result = self.velm(*args, stdin=stdin, env=self.env)
        self.assertEqual((result.status, result.stderr), (0, ""), result)
        return result

    def api_json(self, path):
        reply = self.emulator.api("GET", path, token=self.user["token"])
        return reply.text

    def logged(self, method, path):
        return [r for r in self.emulator.requests() if r["method"] == method and r["path"] == path]

    def assert_no_workspace_header(self):
        for request in self.emulator.requests():
            names = {name.lower() for name in request["headers"]}
            self.assertNotIn("velmora-workspace-id", names, request["path"])

    def stored_workspace(self):
        with open(os.path.join(self.config_dir, "profiles.json")) as stored:
            return json.load(stored)["profiles"][0]["workspaceId"]


class WorkspaceTest(SignedInTestCase):
    def test_list_create_use_current_and_rename(self):
        listed = self.run_ok("workspace", "list")
        personal = json.loads(self.api_json("/api/workspaces"))[0]
        self.assertEqual(personal["id"], self.user["workspaceId"])
        self.assertEqual(listed.stdout, table(WORKSPACE_LIST, [
            personal["id"], personal["name"], personal["slug"], personal["role"],
            flag(personal["personal"])]))
        self.assertEqual(self.run_ok("workspace", "list", "--output", "json").stdout,
                         self.api_json("/api/workspaces") + "\n")

        self.emulator.clear_requests()
        plain = json.loads(self.run_ok("workspace", "create", "Demo Space", "--output", "json").stdout)
        slugged = self.run_ok("workspace", "create", "Second", "--slug", "second-1", "--quiet")
        bodies = [json.loads(r["body"]) for r in self.logged("POST", "/api/workspaces")]
        self.assertEqual(bodies, [{"name": "Demo Space", "slug": None},
                                  {"name": "Second", "slug": "second-1"}])
        second_id = slugged.stdout.strip()
        self.assertTrue(second_id)

        used = self.run_ok("workspace", "use", "second-1", "--output", "json")
        self.assertEqual(used.stdout, '{"id":"%s","name":"Second","personal":false,'
                                      '"role":"OWNER","slug":"second-1"}\n' % second_id)
        self.assertEqual(self.stored_workspace(), second_id)
        self.assertEqual(self.run_ok("workspace", "current", "--quiet").stdout, second_id + "\n")
        # --workspace names another workspace for this command only.
        overridden = self.run_ok("workspace", "current", "--workspace", plain["slug"])
        self.assertEqual(overridden.stdout, table(WORKSPACE, [
            plain["id"], "Demo Space", plain["slug"], "OWNER"]))
        self.assertEqual(self.stored_workspace(), second_id)

        renamed = self.run_ok("workspace", "rename", "Second", "Renamed")
        self.assertEqual(renamed.stdout, table(WORKSPACE, [second_id, "Renamed", "second-1", "OWNER"]))
        self.assertEqual(self.logged("PATCH", "/api/workspaces/" + second_id)[0]["body"],
                         '{"name":"Renamed"}')
        self.assert_no_workspace_header()

    def test_failures(self):
        no_workspace = self.velm("workspace", "current", env=self.env)
        self.assertEqual((no_workspace.status, no_workspace.stdout, no_workspace.stderr), (
            2, "", "velm: no active workspace; run 'velm workspace use <id|slug>'\n"))
        unknown = self.velm("workspace", "use", "nope", env=self.env)
        self.assertEqual((unknown.status, unknown.stderr), (2, "velm: workspace not found: nope\n"))
        self.assertIsNone(self.stored_workspace())
        as_json = self.velm("workspace", "use", "nope", "--output", "json", env=self.env)
        self.assertEqual((as_json.status, json.loads(as_json.stderr)["message"]),
                         (2, "workspace not found: nope"))
        signed_out = self.velm("workspace", "list")
        self.assertEqual((signed_out.status, signed_out.stderr),
                         (2, "velm: not authenticated; run 'velm auth login'\n"))
        self.emulator.add_fault(path="/api/workspaces", method="GET", status=403,
                                body='{"message":"workspace listing is not allowed"}')
        refused = self.velm("workspace", "rename", "ada", "X", env=self.env)
        self.assertEqual(refused.status, 4, refused)
        self.assertEqual(self.logged("PATCH", "/api/workspaces/" + self.user["workspaceId"]), [])
        self.assert_no_secrets(self.user["token"])


class OrganizationAndTeamTest(SignedInTestCase):
    def test_organizations(self):
        created = self.run_ok("organization", "create", "Acme", "--slug", "acme", "--quiet")
        org_id = created.stdout.strip()
        shown = self.run_ok("organization", "show", "acme")
        self.assertEqual(shown.stdout, table(ORGANIZATION, [org_id, "Acme", "acme", "OWNER", "no"]))
        self.assertEqual(self.run_ok("organization", "show", org_id, "--output", "json").stdout,
                         self.api_json("/api/organizations/" + org_id) + "\n")
        self.run_ok("organization", "rename", "Acme", "Acme Ltd")
        listed = self.run_ok("organization", "list", "--quiet")
        self.assertEqual(listed.stdout, self.user["organizationId"] + "\n" + org_id + "\n")
        self.assertIn("Acme Ltd", self.run_ok("organization", "list").stdout)
        missing = self.velm("organization", "show", "Acme", env=self.env)
        self.assertEqual((missing.status, missing.stderr),
                         (2, "velm: organization not found: Acme\n"))
        self.assert_no_workspace_header()

    def test_teams_and_members(self):
        self.run_ok("organization", "create", "Acme", "--slug", "acme")
        grace = self.new_user(name="Grace Hopper", email="grace@example.com", handle="grace")
        org = ["--organization", "acme"]
        team_id = self.run_ok("team", "create", "Core", *org, "--quiet").stdout.strip()
        self.assertEqual(self.run_ok("team", "list", *org).stdout,
                         table(TEAM, [team_id, "Core", "core", "0"]))
        self.run_ok("team", "rename", "core", "Platform", *org)
        added = json.loads(self.run_ok("team", "member", "add", "Platform", *org, "--email",
                                       "grace@example.com", "--output", "json").stdout)
        self.assertEqual(added["userId"], grace["user"]["id"])
        self.assertEqual(self.run_ok("team", "show", team_id, *org).stdout,
                         table(TEAM, [team_id, "Platform", "core", "1"]))
        self.assertEqual(self.run_ok("team", "member", "list", "core", *org).stdout, table(
            MEMBER, [grace["user"]["id"], "Grace Hopper", "grace@example.com", "grace",
                     added["joinedAt"]]))

        remove = ["team", "member", "remove", "core", "grace@example.com", *org]
        declined = self.velm(*remove, stdin="n\n", env=self.env)
        self.assertEqual((declined.status, declined.stdout, declined.stderr), (0,
            "Team-member removal cancelled\n",
            "Remove 'grace@example.com' from team 'Platform'? [y/N] "))
        refused = self.velm(*remove, "--output", "json", env=self.env)
        self.assertEqual((refused.status, json.loads(refused.stderr)["message"]),
                         (2, "--yes is required for destructive commands with --output json"))
        members_path = "/api/organizations/%s/teams/%s/members" % (
            json.loads(self.api_json("/api/organizations"))[1]["id"], team_id)
        self.assertEqual(len(json.loads(self.api_json(members_path))), 1)
        removed = self.run_ok(*remove, "--output", "json", "--yes")
        self.assertEqual(removed.stdout, '{"memberId":"%s","removed":true,"teamId":"%s"}\n'
                         % (grace["user"]["id"], team_id))
        self.assertEqual(json.loads(self.api_json(members_path)), [])

        unknown_member = self.velm(*remove, "--yes", env=self.env)
        self.assertEqual((unknown_member.status, unknown_member.stderr),
                         (2, "velm: team member not found: grace@example.com\n"))
        unknown_team = self.velm("team", "show", "web", *org, env=self.env)
        self.assertEqual((unknown_team.status, unknown_team.stderr), (2, "velm: team not found: web\n"))
        nobody = self.velm("team", "member", "add", "core", *org, "--email", "x@example.com",
                           env=self.env)
        self.assertEqual(nobody.status, 5, nobody)
        self.assert_no_workspace_header()
        self.assert_no_secrets(self.user["token"], grace["token"])


if __name__ == "__main__":
    unittest.main()
