"""velm access, role and grant against the emulator over HTTPS: the catalogue, capability and
decision queries, roles from definition files with their preview, and grants with their
follow-up effective-permission query."""

import json
import os
import unittest

from harness import VelmTestCase
from test_velm_auth import table

ROLE_HEADERS = ["ID", "NAME", "KIND", "VERSION", "PERMISSIONS", "SCOPES", "ARCHIVED"]
GRANT_HEADERS = ["ID", "PRINCIPAL", "ROLE", "SCOPE", "REVISION", "EXPIRES", "REVOKED"]


class AccessTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.account = self.new_user()
        self.user_id = self.account["user"]["id"]
        self.workspace_id = self.account["workspaceId"]
        self.organization_id = self.account["organizationId"]

    def run_velm(self, *args, stdin=None):
        return self.velm(*args, stdin=stdin, env={"VELMORA_ACCESS_TOKEN": self.account["token"]})

    def write_file(self, name, document):
        path = os.path.join(self.work_dir, name)
        with open(path, "w") as target:
            json.dump(document, target)
        return path

    def role(self, name):
        return next(r for r in self.emulator.stored("roles")
                    if r["name"] == name and r["organizationId"] == self.organization_id)

    def test_catalog_and_decisions(self):
        catalog = self.run_velm("access", "catalog")
        self.assertEqual(catalog.status, 0, catalog)
        self.assertTrue(catalog.stdout.startswith(
            "Catalog version: 1\nResource types: ORGANIZATION,WORKSPACE,PROJECT,PIPELINE,TEAM\n\n"
            "PERMISSION "), catalog.stdout)
        quiet = self.run_velm("access", "catalog", "--quiet")
        self.assertIn("organization.read\n", quiet.stdout)

        denied = self.run_velm("access", "decision", "--permission", "project.read",
                               "--resource", "project:p-404")
        self.assertEqual((denied.status, denied.stderr), (4, ""), denied)
        self.assertEqual(denied.stdout, table(
            ["PERMISSION", "RESOURCE", "ALLOWED", "ROLE", "GRANT", "GRANTED SCOPE", "IMPLICATION",
             "REASON"],
            ["project.read", "PROJECT:p-404", "no", "-", "-", "-", "-",
             "no grant allows this permission"]))
        denied_json = self.run_velm("access", "decision", "--permission", "project.read",
                                    "--resource", "project:p-404", "--output", "json")
        self.assertEqual(denied_json.status, 4, denied_json)
        self.assertFalse(json.loads(denied_json.stdout)["allowed"])

        allowed = self.run_velm("access", "decision", "--permission", "workspace.read",
                                "--resource", "workspace:" + self.workspace_id, "--quiet")
        self.assertEqual((allowed.status, allowed.stdout), (0, "allowed\n"), allowed)
        sent = [r for r in self.emulator.requests() if "/decision" in r["path"]][-1]["path"]
        self.assertIn("resourceType=WORKSPACE", sent)

        malformed = self.run_velm("access", "decision", "--permission", "p", "--resource", ":x")
        self.assertEqual((malformed.status, malformed.stdout, malformed.stderr),
                         (2, "", "velm: --resource must use TYPE:ID\n"))

    def test_capabilities_need_a_workspace_unless_given_a_resource(self):
        missing = self.run_velm("access", "capabilities")
        self.assertEqual((missing.status, missing.stderr), (2, (
            "velm: no active workspace; run 'velm workspace use <id|slug>' or pass --workspace\n")))
        chosen = self.run_velm("access", "capabilities", "--workspace", self.workspace_id)
        self.assertEqual(chosen.status, 0, chosen)
        self.assertTrue(chosen.stdout.startswith("WORKSPACE:" + self.workspace_id + "\n"),
                        chosen.stdout)
        self.assertIn("workspace.manage", chosen.stdout)
        signed_out = self.velm("access", "catalog")
        self.assertEqual((signed_out.status, signed_out.stderr),
                         (2, "velm: not authenticated; run 'velm auth login'\n"))

    def test_role_lifecycle(self):
        definition = {"description": "Ships code", "assignableScopeTypes": ["project"],
                      "permissions": ["project.write", "pipeline.run", "project.write"]}
        preview = self.run_velm("role", "preview", "--organization", "ada", "--file", "-",
                                stdin=json.dumps(definition))
        self.assertEqual(preview.stdout, table(
            ["EXPLICIT PERMISSIONS", "DERIVED PERMISSIONS", "ASSIGNABLE SCOPES"],
            ["project.write,pipeline.run", "project.read,pipeline.read", "PROJECT"]), preview)

        path = self.write_file("role.json", definition)
        created = self.run_velm("role", "create", "Shipper", "--organization", "ada",
                                "--file", path)
        self.assertEqual(created.status, 0, created)
        role_id = self.role("Shipper")["id"]
        self.assertEqual(created.stdout, table(
            ROLE_HEADERS,
            [role_id, "Shipper", "CUSTOM", "1", "project.write,pipeline.run", "PROJECT", "no"])
            + "\nShips code\n")

        definition["permissions"] = ["project.read"]
        updated = self.run_velm("role", "update", "Shipper", "--organization", self.organization_id,
                                "--file", self.write_file("update.json", definition), "--quiet")
        self.assertEqual((updated.status, updated.stdout), (0, role_id + "\n"), updated)
        self.assertEqual(self.role("Shipper")["version"], 2)
        stale = dict(definition, expectedVersion=1)
        conflict = self.run_velm("role", "update", role_id, "--organization", "ada", "--file",
                                 self.write_file("stale.json", stale))
        self.assertEqual(conflict.status, 6, conflict)

        copy = self.run_velm("role", "duplicate", "PROJECT_VIEWER", "Viewer copy",
                             "--organization", "ada", "--output", "json")
        self.assertEqual(json.loads(copy.stdout)["name"], "Viewer copy", copy)

        refused = self.run_velm("role", "delete", "Shipper", "--organization", "ada",
                                "--output", "json")
        self.assertEqual(refused.status, 2, refused)
        self.assertEqual(json.loads(refused.stderr)["message"],
                         "--yes is required for destructive commands with --output json")
        kept = self.run_velm("role", "delete", "Shipper", "--organization", "ada", stdin="no\n")
        self.assertEqual((kept.status, kept.stdout, kept.stderr),
                         (0, "Role archival cancelled\n",
                          "Archive role 'Shipper' (" + role_id + ")? [y/N] "))
        self.assertFalse(self.role("Shipper")["archived"])
        archived = self.run_velm("role", "delete", "Shipper", "--organization", "ada", "--yes")
        self.assertEqual((archived.status, archived.stdout), (0, "Archived role Shipper\n"))
        self.assertTrue(self.role("Shipper")["archived"])

    def test_grant_lifecycle(self):
        definition = {"principalType": "user", "principalId": self.user_id,
                      "roleId": "Viewer", "scopeType": "project", "scopeId": "p-1"}
        created = self.run_velm("grant", "create", "--organization", "ada", "--file", "-",
                                "--quiet", stdin=json.dumps(definition))
        self.assertEqual(created.status, 0, created)
        grant = self.emulator.stored("grants")[0]
        self.assertEqual(created.stdout, grant["id"] + "\n")
        self.assertEqual((grant["principalType"], grant["roleId"], grant["scopeType"]),
                         ("USER", self.role("Viewer")["id"], "PROJECT"))

        listed = self.run_velm("grant", "list", "--organization", "ada", "--scope", "project:p-1")
        self.assertEqual(listed.stdout, table(
            GRANT_HEADERS[:-1],
            [grant["id"], "USER:" + self.user_id, grant["roleId"], "PROJECT:p-1", "1", "-"]))
        elsewhere = self.run_velm("grant", "list", "--organization", "ada", "--scope",
                                  "project:p-2", "--quiet")
        self.assertEqual(elsewhere.stdout, "")

        effective = self.run_velm("grant", "effective", "--organization", "ada", "--principal",
                                  "user:" + self.user_id, "--resource", "project:p-1", "--quiet")
        self.assertEqual(effective.stdout, "project.read\npipeline.read\n", effective)

        updated = self.run_velm("grant", "update", grant["id"], "--organization", "ada",
                                "--file", "-", stdin=json.dumps(dict(definition, expiresAt="2099-01-01T00:00:00Z")))
        self.assertEqual(updated.status, 0, updated)
        self.assertIn("2099-01-01T00:00:00Z", updated.stdout)

        revoked = self.run_velm("grant", "revoke", grant["id"], "--organization", "ada", "--yes")
        self.assertEqual((revoked.status, revoked.stdout), (
            0, "Revoked grant " + grant["id"] + "; 0 effective permission(s) remain at this scope\n"),
            revoked)
        again = self.run_velm("grant", "revoke", grant["id"], "--organization", "ada", "--yes",
                              "--output", "json")
        self.assertEqual(again.status, 6, again)

        principals = self.run_velm("grant", "principals", "--organization", "ada", "--query",
                                   "ADA", "--quiet")
        self.assertEqual(principals.stdout, self.user_id + "\n")

    def test_failures(self):
        unknown = self.run_velm("role", "list", "--organization", "nope")
        self.assertEqual((unknown.status, unknown.stderr),
                         (2, "velm: organization not found: nope\n"))
        bad_principal = self.run_velm(
            "grant", "create", "--organization", "ada", "--file", "-",
            stdin='{"principalType":"group","principalId":"g","roleId":"Viewer",'
                  '"scopeType":"PROJECT","scopeId":"p"}')
        self.assertEqual((bad_principal.status, bad_principal.stderr),
                         (2, "velm: principalType must be USER or TEAM\n"))
        missing_file = os.path.join(self.work_dir, "absent.json")
        unreadable = self.run_velm("role", "preview", "--organization", "ada", "--file",
                                   missing_file, "--output", "json")
        self.assertEqual(unreadable.status, 1)
        self.assertEqual(json.loads(unreadable.stderr)["message"],
                         "cannot open file: " + missing_file)
        no_grant = self.run_velm("grant", "revoke", "gr-x", "--organization", "ada", "--yes")
        self.assertEqual((no_grant.status, no_grant.stderr),
                         (2, "velm: authorization grant not found: gr-x\n"))
        self.assert_no_secrets(self.account["token"])


if __name__ == "__main__":
    unittest.main()
