"""velm pipeline and pr against the emulator over HTTPS: pipelines created, listed and
configured; sources validated, committed, exported and proposed through pull requests; runs
followed; groups attached; pull requests listed, shown, merged and closed."""

import json
import os
import unittest

from harness import VelmTestCase
from test_velm_auth import table

PIPELINE_HEADERS = ["ID", "NAME", "PROJECT", "VARIABLE GROUP", "SECRET GROUP", "CONTINUE",
                    "LAST STATUS"]
SOURCE = "name: build\nsteps:\n  - action: shell\n    run: make\n"


class PipelineCase(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.user = self.new_user()
        self.workspace = self.user["workspaceId"]
        seed = self.emulator.seed
        self.web = seed("projects", [{"name": "web", "repositoryId": "repo-web",
                                      "gitRepositoryEnabled": True}],
                        workspace_id=self.workspace)[0]
        self.api = seed("projects", [{"name": "api", "repositoryId": None}],
                        workspace_id=self.workspace)[0]

    def run_velm(self, *args, stdin=None):
        """velm signed in through the environment, inside the user's personal workspace."""
        return self.velm(*args, "--workspace", self.workspace, stdin=stdin,
                         env={"VELMORA_ACCESS_TOKEN": self.user["token"]})

    def ok(self, *args, stdin=None):
        result = self.run_velm(*args, stdin=stdin)
        self.assertEqual((result.status, result.stderr), (0, ""), result)
        return result

    def create(self, name, project="web"):
        created = self.ok("pipeline", "create", name, "--project", project, "--quiet")
        return created.stdout.strip()

    def stored_pipeline(self, pipeline_id):
        return next(p for p in self.emulator.stored("pipelines") if p["id"] == pipeline_id)

    def work_file(self, name, content=None):
        path = os.path.join(self.work_dir, name)
        if content is not None:
            with open(path, "w") as out:
                out.write(content)
        return path


class PipelineSettingsTest(PipelineCase):
    def test_create_list_show_and_configure(self):
        build = self.create("build")
        lint = self.create("lint", project="api")
        shown = self.ok("pipeline", "show", "build")
        self.assertEqual(shown.stdout, table(
            PIPELINE_HEADERS, [build, "build", "web", "", "", "no", "-"]))

        listed = self.ok("pipeline", "list", "--project", "web", "--output", "json")
        self.assertEqual(json.loads(listed.stdout), [{
            "continueOnError": False, "id": build, "lastStatus": "", "name": "build",
            "projectId": self.web["id"], "projectName": "web", "secretGroupId": None,
            "variableGroupId": None}])
        self.assertEqual(self.ok("pipeline", "list", "--quiet").stdout,
                         build + "\n" + lint + "\n")

        configured = self.ok("pipeline", "configure", "build", "--runner", "large",
                             "--continue-on-error", "true")
        self.assertEqual(configured.stdout, "Configured pipeline build: continue on error = true; "
                                            "runner = large\n")
        stored = self.stored_pipeline(build)
        self.assertEqual((stored["runnerProfileCode"], stored["continueOnError"]), ("large", True))

        refused = self.run_velm("pipeline", "configure", "build", "--runner", "huge")
        self.assertEqual((refused.status, refused.stdout, refused.stderr),
                         (1, "", "velm: unknown runner profile: huge\n"))
        self.assert_no_secrets(self.user["token"])

    def test_groups_and_delete(self):
        build = self.create("build")
        group = self.emulator.seed("secretGroups", [{"name": "prod", "description": ""}],
                                   workspace_id=self.workspace)[0]
        attached = self.ok("pipeline", "attach-secret-group", "build", "prod")
        self.assertEqual(attached.stdout, "Attached secret group prod to pipeline build\n")
        self.assertEqual(self.stored_pipeline(build)["secretGroupId"], group["id"])
        detached = self.ok("pipeline", "detach-secret-group", build, "--output", "json")
        self.assertEqual(detached.stdout, '{"pipelineId":"%s","secretGroupId":null}\n' % build)
        self.assertIsNone(self.stored_pipeline(build)["secretGroupId"])

        missing = self.run_velm("pipeline", "attach-variable-group", "build", "shared")
        self.assertEqual((missing.status, missing.stderr),
                         (2, "velm: variable group not found: shared\n"))

        kept = self.run_velm("pipeline", "delete", "build", stdin="n\n")
        self.assertEqual((kept.status, kept.stdout, kept.stderr),
                         (0, "Pipeline deletion cancelled\n", "Delete pipeline 'build'? [y/N] "))
        deleted = self.ok("pipeline", "delete", "build", "--yes")
        self.assertEqual(deleted.stdout, "Deleted pipeline build\n")
        self.assertEqual(self.emulator.stored("pipelines"), [])
        gone = self.run_velm("pipeline", "show", "build", "--output", "json")
        self.assertEqual((gone.status, gone.stdout, gone.stderr), (2, "", (
            '{"code":"INVALID_ARGUMENT","httpStatus":null,"message":"pipeline not found: build"}\n')))

    def test_run_follow_prints_each_status(self):
        build = self.create("build")
        started = self.ok("pipeline", "run", "build", "--quiet")
        run_id = started.stdout.strip()
        self.assertTrue(run_id)
        followed = self.ok("pipeline", "run", "build", "--follow")
        lines = followed.stdout.splitlines(keepends=True)
        run_id = lines[0].split(":")[0][len("Run "):]
        self.assertEqual(lines[:2], ["Run %s: RUNNING\n" % run_id, "Run %s: SUCCESS\n" % run_id])
        self.assertEqual("".join(lines[2:])[:2], "ID")
        self.assertIn("SUCCESS", lines[3])
        stored = next(r for r in self.emulator.stored("executions") if r["id"] == run_id)
        self.assertEqual((stored["pipelineId"], stored["status"]), (build, "SUCCESS"))

    def test_signed_out(self):
        result = self.velm("pipeline", "list", "--workspace", self.workspace)
        self.assertEqual((result.status, result.stderr),
                         (2, "velm: not authenticated; run 'velm auth login'\n"))


class PipelineSourceTest(PipelineCase):
    def test_validate(self):
        valid = self.ok("pipeline", "validate", "--file", "-", stdin=SOURCE)
        self.assertEqual(valid.stdout, "Pipeline source is valid\n")
        path = self.work_file("bad.yml", "steps:\n  - run: !error\n")
        invalid = self.run_velm("pipeline", "validate", "--file", path)
        self.assertEqual((invalid.status, invalid.stderr), (1, ""))
        self.assertEqual(invalid.stdout, table(["CODE", "LOCATION", "MESSAGE"],
                                               ["SYNTAX", "2:10", "unexpected '!error'"]))
        as_json = self.run_velm("pipeline", "validate", "--file", path, "--output", "json")
        self.assertEqual(as_json.status, 1)
        self.assertFalse(json.loads(as_json.stdout)["valid"])
        missing = self.run_velm("pipeline", "validate", "--file", "none.yml")
        self.assertEqual((missing.status, missing.stderr),
                         (1, "velm: cannot open file: none.yml\n"))

    def test_commit_export_and_refusal(self):
        build = self.create("build")
        before = self.stored_pipeline(build)["_commitSha"]
        committed = self.ok("pipeline", "update", "build", "--file", "-", "--message", "tidy",
                            stdin=SOURCE)
        sha = self.stored_pipeline(build)["_commitSha"]
        self.assertNotEqual(sha, before)
        self.assertEqual(committed.stdout, "Committed pipeline build as %s\n" % sha[:8])

        self.assertEqual(self.ok("pipeline", "export", "build").stdout, SOURCE)
        exported = self.ok("pipeline", "export", "build", "--file", "p.yml")
        self.assertEqual(exported.stdout, "Exported pipeline build to p.yml\n")
        with open(self.work_file("p.yml")) as written:
            self.assertEqual(written.read(), SOURCE)
        self.assertEqual(sorted(os.listdir(self.work_dir)), ["p.yml"])
        as_json = json.loads(self.ok("pipeline", "export", "build", "--output", "json").stdout)
        self.assertEqual((as_json["commitSha"], as_json["source"], as_json["dirty"]),
                         (sha, SOURCE, False))

        refused = self.run_velm("pipeline", "update", "build", "--file", "-", stdin="!error\n")
        self.assertEqual((refused.status, refused.stderr), (1, ""))
        self.assertEqual(refused.stdout, table(["CODE", "LOCATION", "MESSAGE"],
                                               ["SYNTAX", "1:1", "unexpected '!error'"]))
        self.assertEqual(self.stored_pipeline(build)["_commitSha"], sha)

    def test_stale_commit_is_a_conflict(self):
        build = self.create("build")
        self.emulator.add_fault(path="/api/pipeline/%s/editor" % build, status=200,
                                body=json.dumps({"revision": 1, "source": {"validSource": ""},
                                                 "commitSha": "stale", "dirty": False}))
        result = self.run_velm("pipeline", "update", "build", "--file", "-", stdin=SOURCE)
        self.assertEqual((result.status, result.stdout, result.stderr),
                         (6, "", "velm: the pipeline source changed since it was read\n"))


class PullRequestTest(PipelineCase):
    def test_open_commit_merge_and_close(self):
        build = self.create("build")
        opened = self.ok("pipeline", "update", "build", "--file", "-", "--pr", "--message", "M",
                         stdin=SOURCE)
        self.assertEqual(opened.stdout, "Opened PR #1 M (velm/build-1)\n")
        pull_id = self.emulator.stored("pullRequests")[0]["id"]
        again = self.ok("pipeline", "update", "build", "--file", "-", "--pr", "--title", "T",
                        "--branch", "feature", stdin=SOURCE + "# two\n")
        self.assertEqual(again.stdout, "Opened PR #2 T (feature)\n")
        added = self.ok("pipeline", "update", build, "--file", "-", "--pull-request", pull_id,
                        stdin=SOURCE + "# more\n")
        self.assertEqual(added.stdout, "Committed to PR #1 M (velm/build-1)\n")

        listed = self.ok("pr", "list", "--project", "web")
        self.assertEqual(listed.stdout, table(
            ["NUMBER", "TITLE", "STATUS", "BRANCH"],
            ["#2", "T", "OPEN", "feature -> main"],
            ["#1", "M", "OPEN", "velm/build-1 -> main"]))
        shown = self.ok("pr", "show", pull_id)
        self.assertTrue(shown.stdout.startswith(
            "PR #1 M (OPEN)\nvelm/build-1 -> main by Ada Lovelace\n\n--- a/pipeline\n"),
            shown.stdout)

        merged = self.ok("pr", "merge", pull_id, "--message", "ship")
        self.assertEqual(merged.stdout, "PR #1 M (MERGED)\n")
        self.assertEqual(self.ok("pipeline", "export", "build").stdout, SOURCE + "# more\n")
        second = self.emulator.stored("pullRequests")[1]["id"]
        closed = self.ok("pr", "close", second, "--output", "json")
        self.assertEqual(json.loads(closed.stdout)["status"], "CLOSED")
        self.assertEqual(self.ok("pr", "list", "--project", "web", "--status", "open").stdout,
                         "No pull requests\n")
        again = self.run_velm("pr", "close", second)
        self.assertEqual((again.status, again.stderr),
                         (6, "velm: the pull request is closed\n"))
        self.assert_no_secrets(self.user["token"])

    def test_failures(self):
        self.create("build")
        cases = [
            (["pr", "list", "--project", "api"], 2,
             "velm: Project has no hosted repository: api\n"),
            (["pipeline", "update", "build", "--file", "p.yml", "--branch", "x"], 2,
             "velm: --branch only applies with --pr; use --pull-request <id> to add a commit "
             "to an open pull request\n"),
            (["pipeline", "update", "build", "--file", "-", "--pr", "--pull-request", "1"], 2,
             "velm: use either --pr to open a pull request or --pull-request to add a commit "
             "to one\n"),
            (["pr", "show", "nope"], 5, "velm: pull request not found: nope\n"),
        ]
        for arguments, status, stderr in cases:
            with self.subTest(arguments=arguments):
                result = self.run_velm(*arguments)
                self.assertEqual((result.status, result.stdout, result.stderr),
                                 (status, "", stderr))
        # The same refused source is an ordinary failure when it opens a pull request.
        refused = self.run_velm("pipeline", "update", "build", "--file", "-", "--pr",
                                stdin="!error\n")
        self.assertEqual((refused.status, refused.stdout, refused.stderr),
                         (1, "", "velm: pipeline source is invalid\n"))


if __name__ == "__main__":
    unittest.main()
