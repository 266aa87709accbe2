"""Short ids against the emulator over HTTPS: a run, a project and the workspace named by the
first characters of their identifiers; a start shared by two, or one of three characters, names
nothing."""

import unittest

from harness import VelmTestCase

# Two runs whose identifiers share their first eight characters, and a third.
FIRST = "b1c6f0e2-4a5b-4c1d-9e8f-0a1b2c3d4e5f"
SECOND = "b1c6f0e2-77aa-4000-8000-000000000001"
THIRD = "7d3e1f00-0000-4000-8000-000000000002"


def log(timestamp, message):
    return {"actionName": "", "actionType": "SHELL", "message": message, "timestamp": timestamp}


class ShortIdTest(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.user = self.new_user()
        self.workspace = self.user["workspaceId"]
        seed = self.emulator.seed
        self.project = seed("projects", [{"name": "website"}], workspace_id=self.workspace)[0]
        self.other = seed("projects", [{"name": "api"}], workspace_id=self.workspace)[0]
        pipeline = seed("pipelines", [{"name": "build", "projectId": self.project["id"]}],
                        workspace_id=self.workspace)[0]
        runs = [{"id": run_id, "pipelineId": pipeline["id"], "pipelineName": "build",
                 "executionNumber": number, "status": "SUCCESS", "errorMessage": "",
                 "startedAt": "2026-12-0%dT10:00:00Z" % number,
                 "completedAt": "2026-12-0%dT10:05:00Z" % number,
                 "_logs": [log("2026-12-0%dT10:00:01Z" % number, "run %d" % number)]}
                for number, run_id in enumerate((FIRST, SECOND, THIRD), start=1)]
        self.assertEqual(len(seed("executions", runs, workspace_id=self.workspace)), 3)

    def run_velm(self, *args, workspace=None):
        """velm signed in through the environment, inside the user's personal workspace."""
        return self.velm(*args, "--workspace", workspace or self.workspace,
                         env={"VELMORA_ACCESS_TOKEN": self.user["token"]})

    def test_run_logs_of_a_short_id(self):
        for operand, run_id, number in (("b1c6f0e2-4", FIRST, 1), ("b1c6f0e2-7", SECOND, 2),
                                        ("7d3e", THIRD, 3), (THIRD, THIRD, 3)):
            self.emulator.clear_requests()
            logs = self.run_velm("run", "logs", operand)
            self.assertEqual((logs.status, logs.stderr), (0, ""), logs)
            self.assertEqual(logs.stdout,
                             "2026-12-0%dT10:00:01Z [SHELL] run %d\n" % (number, number))
            paths = [r["path"] for r in self.emulator.requests()]
            self.assertEqual(paths[-1], "/api/executions/%s/logs" % run_id, operand)

    def test_run_operands_that_name_no_single_run(self):
        self.emulator.clear_requests()
        for operand, message in (("b1c6", "run name is ambiguous; use its ID: b1c6"),
                                 ("b1c6f0e2", "run name is ambiguous; use its ID: b1c6f0e2"),
                                 ("7d3", "run not found: 7d3"),
                                 ("7D3E", "run not found: 7D3E"),
                                 ("build", "run not found: build")):
            logs = self.run_velm("run", "logs", operand)
            self.assertEqual((logs.status, logs.stdout, logs.stderr),
                             (2, "", "velm: %s\n" % message), operand)
        # Only the workspaces and the runs were listed; no log was fetched.
        self.assertEqual({r["path"] for r in self.emulator.requests()},
                         {"/api/workspaces", "/api/executions"})

    def test_project_and_workspace_by_short_id(self):
        start = self.project["id"][:8]
        shared = self.other["id"][:len(start)] == start
        self.assertFalse(shared, "the emulator gave two projects the same first characters")
        shown = self.run_velm("project", "show", start, "--quiet", workspace=self.workspace[:6])
        self.assertEqual((shown.status, shown.stdout, shown.stderr),
                         (0, self.project["id"] + "\n", ""), shown)
        fetched = [r for r in self.emulator.requests()
                   if r["path"] == "/api/project/" + self.project["id"]]
        self.assertEqual([r["headers"].get("velmora-workspace-id") for r in fetched],
                         [self.workspace])

        too_short = self.run_velm("project", "show", start[:3])
        self.assertEqual((too_short.status, too_short.stderr),
                         (2, "velm: project not found: %s\n" % start[:3]))
        # Names are matched whole only.
        named = self.run_velm("project", "show", "webs")
        self.assertEqual((named.status, named.stderr), (2, "velm: project not found: webs\n"))


if __name__ == "__main__":
    unittest.main()
