"""velm project, repository, action and registry against the emulator over HTTPS: output in
every mode, confirmations, option checks, service failures and the one-time registry token."""

import json
import unittest

from harness import VelmTestCase
from test_velm_auth import table

PROJECT_HEADERS = ["ID", "NAME", "GIT", "REPOSITORY"]
TOKEN_HEADERS = ["ID", "NAME", "PREFIX", "PERMISSIONS", "EXPIRES", "REVOKED"]


class ProjectCase(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.user = self.new_user()
        self.workspace = self.user["workspaceId"]

    def run_velm(self, *args, stdin=None):
        """velm signed in through the environment, inside the user's personal workspace."""
        return self.velm(*args, "--workspace", self.workspace, stdin=stdin,
                         env={"VELMORA_ACCESS_TOKEN": self.user["token"]})

    def create_project(self, name, *extra):
        result = self.run_velm("project", "create", name, *extra, "--output", "json")
        self.assertEqual(result.status, 0, result)
        return json.loads(result.stdout)


class ProjectTest(ProjectCase):
    def test_create_list_show_update_and_delete(self):
        created = self.run_velm("project", "create", "web", "--git")
        project = self.emulator.stored("projects")[0]
        self.assertEqual((created.status, created.stderr), (0, ""), created)
        self.assertEqual(created.stdout, table(
            PROJECT_HEADERS, [project["id"], "web", "yes", project["repositoryId"]]))
        plain = self.create_project("api")

        listed = self.run_velm("project", "list")
        self.assertEqual(listed.stdout, table(
            ["ID", "NAME", "GIT", "REPOSITORY STATUS"],
            [project["id"], "web", "yes", "READY"], [plain["id"], "api", "no", ""]))
        self.assertEqual(self.run_velm("project", "show", "api", "--quiet").stdout,
                         plain["id"] + "\n")

        updated = self.run_velm("project", "update", "web", "--require-pull-request", "true",
                                "--description", "the shop", "--output", "json")
        self.assertEqual(updated.status, 0, updated)
        self.assertTrue(json.loads(updated.stdout)["requirePullRequest"])
        sent = [r for r in self.emulator.requests() if r["method"] == "PUT"][-1]
        self.assertEqual(json.loads(sent["body"]),
                         {"description": "the shop", "requirePullRequest": True})
        self.assertEqual(sent["headers"].get("velmora-workspace-id"), self.workspace)

        declined = self.run_velm("project", "delete", "web", stdin="Yes\n")
        self.assertEqual((declined.status, declined.stdout, declined.stderr),
                         (0, "Project deletion cancelled\n", "Delete project 'web'? [y/N] "))
        refused = self.run_velm("project", "delete", "web", "--output", "json")
        self.assertEqual((refused.status, refused.stdout), (2, ""))
        self.assertEqual(json.loads(refused.stderr)["message"],
                         "--yes is required for destructive commands with --output json")
        deleted = self.run_velm("project", "delete", "web", stdin="y\n")
        self.assertEqual((deleted.status, deleted.stdout), (0, "Deleted project web\n"))
        self.assertEqual([p["name"] for p in self.emulator.stored("projects")], ["api"])

    def test_repository_and_actions(self):
        project = self.create_project("web")
        enabled = self.run_velm("repository", "enable", "web", "--quiet")
        self.assertEqual((enabled.status, enabled.stdout), (0, project["id"] + "\n"))
        tree = self.run_velm("repository", "tree", "web")
        self.assertEqual(tree.stdout, table(["TYPE", "PATH", "SIZE"], ["file", "README.md", "6"]))
        tree_request = self.emulator.requests()[-1]
        self.assertTrue(tree_request["path"].endswith("/repository/tree?path="), tree_request)

        shown = self.run_velm("action", "show", "shell")
        self.assertEqual(shown.stdout,
                         table(["CODE", "NAME", "CATEGORY", "FORM"],
                               ["shell", "Shell script", "build", "shell-form"])
                         + "\nRuns a shell script on the runner\n\n"
                         + table(["OUTPUT", "TYPE", "DESCRIPTION"],
                                 ["exitCode", "number", "exit status"]))
        builds = self.run_velm("action", "list", "--category", "BUILD", "--quiet")
        self.assertEqual(builds.stdout, "shell\ndocker-build\n")
        as_json = json.loads(self.run_velm("action", "list", "--category", "deploy",
                                           "--output", "json").stdout)
        self.assertEqual([a["code"] for a in as_json], ["deploy-compose"])

    def test_failures(self):
        unknown = self.run_velm("project", "show", "nope")
        self.assertEqual((unknown.status, unknown.stdout, unknown.stderr),
                         (2, "", "velm: project not found: nope\n"))
        self.create_project("web")
        no_registry = self.run_velm("registry", "show", "web")
        self.assertEqual((no_registry.status, no_registry.stderr),
                         (5, "velm: the registry is not enabled for this project\n"))
        signed_out = self.velm("project", "list", "--workspace", self.workspace)
        self.assertEqual((signed_out.status, signed_out.stderr),
                         (2, "velm: not authenticated; run 'velm auth login'\n"))
        no_workspace = self.velm("project", "list",
                                 env={"VELMORA_ACCESS_TOKEN": self.user["token"]})
        self.assertEqual(no_workspace.stderr, "velm: no active workspace; run 'velm workspace "
                                              "use <id|slug>' or pass --workspace\n")
        bad_quota = self.run_velm("registry", "update", "web", "--quota-gb", "20GB")
        self.assertEqual((bad_quota.status, bad_quota.stderr),
                         (2, "velm: --quota-gb must be a number of gigabytes greater than zero, "
                             "such as 20 or 0.5\n"))


class RegistryTest(ProjectCase):
    def test_enable_show_and_update(self):
        self.create_project("web")
        enabled = self.run_velm("registry", "enable", "web", "--output", "json")
        self.assertEqual(enabled.status, 0, enabled)
        registry = json.loads(enabled.stdout)
        updated = self.run_velm("registry", "update", "web", "--visibility", "public",
                                "--quota-policy", "delete-older-images", "--quota-gb", "0.5")
        self.assertEqual(updated.stdout, table(
            ["ID", "REPOSITORY", "VISIBILITY", "STATUS", "USAGE", "QUOTA", "QUOTA POLICY"],
            [registry["id"], registry["repository"], "PUBLIC", "ACTIVE", "0", "536870912",
             "DELETE_OLDER_IMAGES"]))

        shown = self.run_velm("registry", "show", "web", "--quiet")
        self.assertEqual(shown.stdout, registry["id"] + "\n")
        bad = self.run_velm("registry", "update", "web", "--visibility", "internal")
        self.assertEqual((bad.status, bad.stderr),
                         (2, "velm: --visibility has an invalid value: internal\n"))

    def test_cleanup_dry_run_and_apply(self):
        project = self.create_project("web")
        images = [{"repository": "ada/web", "digest": "sha256:%d" % n, "tags": ["v%d" % n],
                   "pushedAt": "2026-01-0%dT00:00:00Z" % n, "sizeBytes": 100} for n in (1, 2, 3)]
        self.emulator.seed("registries", [{
            "projectId": project["id"], "ownerHandle": "ada", "projectSlug": "web",
            "repository": "registry.velmora.test/ada/web", "visibility": "PRIVATE",
            "status": "ACTIVE", "quotaBytes": 1000, "quotaExceededPolicy": "BLOCK",
            "created": "", "updated": "", "_images": images}], workspace_id=self.workspace)
        before = len(self.emulator.requests())
        dry = self.run_velm("registry", "cleanup", "web", "--keep", "1", "--output", "json")
        self.assertEqual((dry.status, dry.stderr), (0, ""), dry)
        self.assertEqual(json.loads(dry.stdout)["applied"], False)
        body = json.loads(self.emulator.requests()[-1]["body"])
        self.assertEqual(body, {"dryRun": True, "keep": 1})
        self.assertGreater(len(self.emulator.requests()), before)

        refused = self.run_velm("registry", "cleanup", "web", "--apply", "--output", "json")
        self.assertEqual(refused.status, 2)
        self.assertFalse(any(r["path"].endswith("/cleanup")
                             for r in self.emulator.requests()[-2:]))

        applied = self.run_velm("registry", "cleanup", "web", "--keep", "1", "--apply",
                                stdin="y\n")
        self.assertEqual(applied.stderr, "Delete the older images of 'web', keeping the newest 1 "
                                         "per repository? [y/N] ")
        self.assertEqual(applied.stdout,
                         "Deleted 2 of 3 image(s); 0 protected. Usage 300 -> 100 of 1000 bytes.\n"
                         + table(["REPOSITORY", "TAGS", "DIGEST", "PUSHED"],
                                 ["ada/web", "v2", "sha256:2", "2026-01-02T00:00:00Z"],
                                 ["ada/web", "v1", "sha256:1", "2026-01-01T00:00:00Z"]))
        self.assertEqual(self.run_velm("registry", "repositories", "web", "--quiet").stdout,
                         "ada/web/web:v3\n")

        kept = self.run_velm("registry", "disable", "web", stdin="n\n")
        self.assertEqual(kept.stdout, "Registry disable cancelled\n")
        disabled = self.run_velm("registry", "disable", "web", "--yes", "--output", "json")
        self.assertEqual(disabled.stdout,
                         '{"disableRequested":true,"projectId":"%s"}\n' % project["id"])
        self.assertEqual(self.emulator.stored("registries"), [])

    def test_token_secret_is_shown_once_and_nowhere_else(self):
        self.create_project("web")
        self.assertEqual(self.run_velm("registry", "enable", "web").status, 0)
        created = self.run_velm("registry", "token", "create", "web", "ci",
                                "--permissions", "push,PULL,push")
        self.assertEqual((created.status, created.stderr), (0, ""), created)
        token = self.emulator.stored("registryTokens")[0]
        secret = token["_secret"]
        self.assertEqual(token["permissions"], ["PUSH", "PULL"])
        self.assertEqual(created.stdout, table(
            TOKEN_HEADERS, [token["id"], "ci", token["prefix"], "PUSH,PULL", "-", "-"])
            + "\nToken (shown once): " + secret + "\n")
        self.assertEqual(created.stdout.count(secret), 1)

        quiet = self.run_velm("registry", "token", "create", "web", "deploy",
                              "--permissions", "pull", "--expires-at", "2030-01-01T00:00:00Z",
                              "--quiet")
        second = [t for t in self.emulator.stored("registryTokens") if t["name"] == "deploy"][0]
        self.assertEqual(quiet.stdout, second["_secret"] + "\n")
        self.assertEqual(second["expiresAt"], "2030-01-01T00:00:00Z")

        # From here on, neither secret may appear anywhere: not in listings, not in files.
        self.captured = []
        listed = self.run_velm("registry", "token", "list", "web")
        self.assertEqual(listed.status, 0, listed)
        self.assertIn("ci", listed.stdout)
        revoked = self.run_velm("registry", "token", "revoke", "web", "ci", stdin="y\n")
        self.assertEqual((revoked.status, revoked.stdout), (0, "Revoked Registry token ci\n"))
        missing = self.run_velm("registry", "token", "revoke", "web", "nope", "--yes")
        self.assertEqual(missing.stderr, "velm: Registry access token not found: nope\n")
        self.assert_no_secrets(secret, second["_secret"], self.user["token"])


class LargeListTest(ProjectCase):
    """A long project list, served as given: every output mode reads it whole, and a body that
    turns invalid anywhere fails the same way in every mode, with nothing on stdout."""

    def serve(self, body):
        self.emulator.add_fault(path="/api/project", method="GET", status=200, body=body,
                                contentType="application/json")

    def test_every_mode_reads_the_whole_list(self):
        projects = [{"id": f"p-{i:05d}", "name": f"service \"{i}\" \u00e9",
                     "gitRepositoryEnabled": i % 2 == 0} for i in range(20000)]
        body = json.dumps(projects, indent=1) + "\n"
        modes = [
            ("json", ["--output", "json"], body),
            ("jq", ["--jq", ".[-1].id"], "p-19999\n"),
            ("quiet", ["--quiet"], "".join(p["id"] + "\n" for p in projects)),
        ]
        for name, extra, expected in modes:
            with self.subTest(name):
                self.serve(body)
                result = self.run_velm("project", "list", *extra)
                self.assertEqual((result.status, result.stderr), (0, ""), name)
                self.assertEqual(result.stdout, expected)
        self.serve(body)
        result = self.run_velm("project", "list")
        self.assertEqual(result.status, 0, result.stderr)
        self.assertEqual(len(result.stdout.splitlines()), 20001)

    def test_a_body_turning_invalid_fails_alike_in_every_mode(self):
        body = json.dumps([{"id": f"p-{i}", "name": f"service-{i}"} for i in range(20000)])
        middle = body.index("service", len(body) // 2) + 3
        cuts = [
            ("first byte", "x" + body[1:]),
            ("middle of a string", body[:middle]),
            ("after the last element", body[:-1]),
            ("trailing garbage", body + "x"),
        ]
        # --jq reports failures as the command would without it: in text unless --output json.
        modes = {"text": ([], ["--quiet"], ["--jq", ".[].id"]), "json": (["--output", "json"],)}
        for name, cut in cuts:
            statuses = set()
            for report, variants in modes.items():
                reports = set()
                for extra in variants:
                    with self.subTest(cut=name, mode=extra):
                        self.serve(cut)
                        result = self.run_velm("project", "list", *extra)
                        self.assertEqual(result.stdout, "")
                        self.assertIn("Velmora returned invalid JSON: ", result.stderr)
                        reports.add(result.stderr)
                        statuses.add(result.status)
                self.assertEqual(len(reports), 1, f"{name}, {report} reports differ: {reports}")
            self.assertEqual(statuses, {1}, name)


if __name__ == "__main__":
    unittest.main()
