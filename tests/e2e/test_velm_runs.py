"""velm run and dashboard against the emulator over HTTPS: runs seeded in the user's workspace,
listed, shown, followed through their logs, reported and cancelled; the dashboard's figures."""

import json
import unittest

from harness import VelmTestCase
from test_velm_auth import table

RUN_HEADERS = ["ID", "PIPELINE", "NUMBER", "STATUS", "STARTED"]


def log(timestamp, message, name="", action_type="SHELL"):
    return {"actionName": name, "actionType": action_type, "message": message,
            "timestamp": timestamp}


class RunCase(VelmTestCase):
    def setUp(self):
        super().setUp()
        self.user = self.new_user()
        self.workspace = self.user["workspaceId"]
        seed = self.emulator.seed
        self.project = seed("projects", [{"name": "web"}], workspace_id=self.workspace)[0]
        self.pipeline = seed("pipelines", [{"name": "build", "projectId": self.project["id"]}],
                             workspace_id=self.workspace)[0]
        self.other = seed("pipelines", [{"name": "lint", "projectId": self.project["id"]}],
                          workspace_id=self.workspace)[0]
        run = {"pipelineId": self.pipeline["id"], "pipelineName": "build",
               "errorMessage": "", "completedAt": ""}
        self.done = seed("executions", [dict(
            run, id="ex-done", executionNumber=1, status="FAILED",
            startedAt="2026-12-01T10:00:00Z", completedAt="2026-12-01T10:02:00Z",
            errorMessage="step 2 failed", note="not part of the list's JSON",
            _logs=[log("2026-12-01T10:00:01Z", "cloning", "checkout"),
                   log("2026-12-01T10:01:00Z", "make all")],
            _testReports=[{"id": "tr-1", "actionId": "act-1", "actionName": "unit tests",
                           "format": "JUNIT", "tests": 42, "failures": 1, "errors": 0,
                           "skipped": 2, "durationSeconds": 12.5}])],
            workspace_id=self.workspace)[0]
        self.live = seed("executions", [dict(
            run, id="ex-live", executionNumber="two", status="QUEUED",
            pipelineName="", startedAt="2026-12-02T09:00:00Z",
            _statusSequence=["RUNNING", "SUCCESS"],
            _logs=[log("2026-12-02T09:00:00Z", "Run queued", action_type="system")])],
            workspace_id=self.workspace)[0]

    def run_velm(self, *args):
        """velm signed in through the environment, inside the user's personal workspace."""
        return self.velm(*args, "--workspace", self.workspace,
                         env={"VELMORA_ACCESS_TOKEN": self.user["token"]})

    def stored_run(self, run_id):
        return next(r for r in self.emulator.stored("executions") if r["id"] == run_id)

    def log_lines(self, entries):
        return "".join("%s [%s] %s\n" % (e["timestamp"], e["actionName"] or e["actionType"],
                                         e["message"]) for e in entries)


class RunTest(RunCase):
    def test_list_in_every_mode(self):
        listed = self.run_velm("run", "list")
        self.assertEqual((listed.status, listed.stderr), (0, ""), listed)
        self.assertEqual(listed.stdout, table(
            RUN_HEADERS,
            ["ex-live", self.pipeline["id"], "-", "QUEUED", "2026-12-02T09:00:00Z"],
            ["ex-done", "build", "1", "FAILED", "2026-12-01T10:00:00Z"]))
        self.assertEqual(self.run_velm("run", "list", "--quiet").stdout, "ex-live\nex-done\n")

        rebuilt = self.run_velm("run", "list", "--output", "json")
        self.assertEqual(rebuilt.stdout, json.dumps([
            {"completedAt": "", "errorMessage": "", "executionNumber": None, "id": "ex-live",
             "pipelineId": self.pipeline["id"], "pipelineName": "", "startedAt":
             "2026-12-02T09:00:00Z", "status": "QUEUED"},
            {"completedAt": "2026-12-01T10:02:00Z", "errorMessage": "step 2 failed",
             "executionNumber": 1, "id": "ex-done", "pipelineId": self.pipeline["id"],
             "pipelineName": "build", "startedAt": "2026-12-01T10:00:00Z", "status": "FAILED"},
        ], separators=(",", ":")) + "\n")

        of_lint = self.run_velm("run", "list", "--pipeline", "lint", "--output", "json")
        self.assertEqual((of_lint.status, of_lint.stdout), (0, "[]\n"))
        paths = [r["path"] for r in self.emulator.requests()]
        self.assertIn("/api/pipeline/%s/executions" % self.other["id"], paths)

    def test_show_reports_and_unknown_runs(self):
        shown = self.run_velm("run", "show", "ex-done")
        self.assertEqual(shown.stdout, table(
            RUN_HEADERS, ["ex-done", "build", "1", "FAILED", "2026-12-01T10:00:00Z"]))
        body = self.run_velm("run", "show", "ex-done", "--output", "json", "--quiet")
        self.assertEqual(json.loads(body.stdout)["note"], "not part of the list's JSON")

        reports = self.run_velm("run", "reports", "ex-done")
        self.assertEqual(reports.stdout, table(
            ["ACTION", "FORMAT", "TESTS", "FAILURES", "ERRORS", "SKIPPED", "SECONDS"],
            ["unit tests", "JUNIT", "42", "1", "0", "2", "12.500000"]))
        self.assertEqual(self.run_velm("run", "reports", "ex-done", "--quiet").stdout, "tr-1\n")

        self.emulator.clear_requests()
        for verb in ("show", "logs", "reports", "cancel"):
            missing = self.run_velm("run", verb, "ex-none")
            self.assertEqual((missing.status, missing.stdout, missing.stderr),
                             (2, "", "velm: run not found: ex-none\n"), verb)
        # Only the workspaces and the runs were listed; nothing was fetched or stopped.
        self.assertEqual({r["path"] for r in self.emulator.requests()},
                         {"/api/workspaces", "/api/executions"})

    def test_logs_once_and_followed(self):
        once = self.run_velm("run", "logs", "ex-done")
        self.assertEqual(once.stdout, "2026-12-01T10:00:01Z [checkout] cloning\n"
                                      "2026-12-01T10:01:00Z [SHELL] make all\n")

        # Each look at the live run moves it on (RUNNING, then SUCCESS) and logs the change.
        followed = self.run_velm("run", "logs", "ex-live", "--follow")
        self.assertEqual((followed.status, followed.stderr), (0, ""), followed)
        entries = self.stored_run("ex-live")["_logs"]
        self.assertEqual([e["message"] for e in entries],
                         ["Run queued", "Run is RUNNING", "Run is SUCCESS"])
        self.assertEqual(followed.stdout, self.log_lines(entries))

    def test_follow_in_json_prints_one_document_at_the_end(self):
        followed = self.run_velm("run", "logs", "ex-live", "--follow", "--output", "json")
        self.assertEqual(followed.status, 0, followed)
        entries = self.stored_run("ex-live")["_logs"]
        self.assertEqual(followed.stdout.count("\n"), 1)
        self.assertEqual(json.loads(followed.stdout), entries)

    def test_cancel(self):
        cancelled = self.run_velm("run", "cancel", "ex-live")
        self.assertEqual((cancelled.status, cancelled.stdout, cancelled.stderr),
                         (0, "Cancellation requested for run ex-live\n", ""))
        self.assertEqual(self.stored_run("ex-live")["status"], "CANCELLED")
        stopped = [r for r in self.emulator.requests() if r["method"] == "POST"]
        self.assertEqual([r["path"] for r in stopped], ["/api/executions/ex-live/stop"])

        again = self.run_velm("run", "cancel", "ex-live", "--output", "json")
        self.assertEqual((again.status, again.stdout), (6, ""))
        self.assertEqual(json.loads(again.stderr)["httpStatus"], 409)

        seeded = self.emulator.seed("executions", [{"id": "ex-new", "status": "RUNNING",
                                                   "pipelineId": self.pipeline["id"]}],
                                    workspace_id=self.workspace)
        self.assertEqual(len(seeded), 1)
        json_cancel = self.run_velm("run", "cancel", "ex-new", "--output", "json")
        self.assertEqual(json_cancel.stdout, '{"cancellationRequested":true,"id":"ex-new"}\n')

    def test_signed_out_and_without_workspace(self):
        signed_out = self.velm("run", "list", "--workspace", self.workspace)
        self.assertEqual((signed_out.status, signed_out.stdout, signed_out.stderr),
                         (2, "", "velm: not authenticated; run 'velm auth login'\n"))
        no_workspace = self.velm("dashboard", "show",
                                 env={"VELMORA_ACCESS_TOKEN": self.user["token"]})
        self.assertEqual((no_workspace.status, no_workspace.stderr), (2, (
            "velm: no active workspace; run 'velm workspace use <id|slug>' or pass --workspace\n")))
        self.assertEqual(self.emulator.requests(), [])
        self.assert_no_secrets(self.user["token"])


class DashboardTest(RunCase):
    def api(self, path):
        reply = self.emulator.api("GET", path, token=self.user["token"], workspace=self.workspace)
        self.assertEqual(reply.status, 200, reply)
        return reply

    def test_show(self):
        stats = self.api("/api/dashboard/stats").json
        shown = self.run_velm("dashboard", "show")
        self.assertEqual((shown.status, shown.stderr), (0, ""), shown)
        self.assertEqual(shown.stdout, table(
            ["PIPELINES", "EXECUTIONS TODAY", "SUCCESS RATE", "AVERAGE DURATION"],
            ["2", str(stats["executionsToday"]), "%.6f%%" % stats["successRate"],
             stats["avgDuration"] or "-"]))
        self.assertEqual(self.run_velm("dashboard", "show", "--quiet").stdout, "")
        as_json = self.run_velm("dashboard", "show", "--output", "json")
        self.assertEqual(json.loads(as_json.stdout), stats)

    def test_recent_and_pipelines(self):
        recent = self.run_velm("dashboard", "recent", "--quiet")
        self.assertEqual(recent.stdout, "ex-live\nex-done\n")
        recent_json = self.run_velm("dashboard", "recent", "--output", "json")
        self.assertEqual([a["executionId"] for a in json.loads(recent_json.stdout)],
                         ["ex-live", "ex-done"])

        statuses = self.run_velm("dashboard", "pipelines")
        self.assertEqual((statuses.status, statuses.stderr), (0, ""), statuses)
        self.assertEqual(statuses.stdout, table(
            ["ID", "PIPELINE", "PROJECT", "LAST STATUS", "LAST RUN", "RUN ID"],
            [self.pipeline["id"], "build", "web", "QUEUED", "2026-12-02T09:00:00Z", "ex-live"],
            [self.other["id"], "lint", "web", "-", "-", "-"]))
        self.assertEqual(self.run_velm("dashboard", "pipelines", "--quiet").stdout,
                         "%s\n%s\n" % (self.pipeline["id"], self.other["id"]))


if __name__ == "__main__":
    unittest.main()
