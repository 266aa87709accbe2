"""Demo data for trying velm without an account.

One user owns a personal workspace and a team workspace with projects (with git repositories),
pipelines, a variable group, a secret group, finished runs with logs and test reports, and one
run that goes on for about a minute, with log lines arriving, from the moment it is first looked
at. Runs started later move on with the clock too, through the steps of their pipeline's source.

Everything is made through the service's own routes, as a client would, except the runs' past,
which no route can write."""

import datetime
import email.message
import json

from .router import Request
from .state import new_id

USER = {"name": "Dana Demo", "email": "dana@example.com", "handle": "dana"}
TEAM_WORKSPACE = {"name": "Acme Platform", "slug": "acme"}

WEB_SOURCE = """name: web-ci
steps:
  - action: shell
    run: npm ci
  - action: shell
    run: npm test
  - action: shell
    run: npm run build
"""

API_SOURCE = """name: api-ci
steps:
  - action: shell
    run: go vet ./...
  - action: shell
    run: go test ./...
"""

DEPLOY_SOURCE = """name: api-deploy
steps:
  - action: deploy
    run: deploy --target staging
"""

SOURCES = {"web-ci": WEB_SOURCE, "api-ci": API_SOURCE, "api-deploy": DEPLOY_SOURCE}

# The run that goes on for about a minute: seconds after it is first looked at, and what happens.
LIVE_RUN = [
    (2, "log", "checkout", "Cloning acme/api at main (4f2c1e9)"),
    (5, "log", "checkout", "Checked out 212 files"),
    (8, "log", "go vet ./...", "$ go vet ./..."),
    (13, "log", "go vet ./...", "ok, no findings"),
    (16, "log", "go test ./...", "$ go test ./..."),
    (21, "log", "go test ./...", "ok   acme/api/auth      2.113s"),
    (26, "log", "go test ./...", "ok   acme/api/billing   3.870s"),
    (31, "log", "go test ./...", "ok   acme/api/projects  4.402s"),
    (37, "log", "go test ./...", "ok   acme/api/runs      5.019s"),
    (42, "log", "go test ./...", "ok   acme/api/server    3.251s"),
    (47, "log", "go test ./...", "186 tests passed, 2 skipped"),
    (51, "log", "report", "Collected 1 test report (reports/junit.xml)"),
    (55, "log", "image", "Built image registry.velmora.example/acme/api:4f2c1e9"),
    (59, "log", "image", "Pushed image (38.2 MB)"),
]
LIVE_RUN_ENDS_AFTER = 62


class _Caller:
    """Calls the emulator's routes in-process, as a client would over HTTP."""

    def __init__(self, emulator):
        self.emulator = emulator
        self.token = None
        self.workspace = None

    def __call__(self, method, path, body=None):
        headers = email.message.Message()
        if self.token:
            headers["Authorization"] = "Bearer " + self.token
        if self.workspace:
            headers["velmora-workspace-id"] = self.workspace
        payload = b""
        if body is not None:
            headers["Content-Type"] = "application/json"
            payload = json.dumps(body).encode("utf-8")
        reply = self.emulator.dispatch(Request(method, path, headers, payload, True))
        if reply.status >= 300:
            raise RuntimeError("demo data: %s %s answered %d: %r" % (method, path, reply.status,
                                                                     reply.body))
        return reply.body


def seed(emulator, password):
    """Makes the demo data; returns what a user needs to sign in."""
    call = _Caller(emulator)
    account = call("POST", "/__emulator/users", dict(USER, password=password))
    call.token = account["token"]

    call.workspace = account["workspaceId"]
    call("POST", "/api/project", {"name": "sandbox", "gitRepositoryEnabled": False})

    team = call("POST", "/api/workspaces", TEAM_WORKSPACE)
    call.workspace = team["id"]
    web = call("POST", "/api/project", {"name": "web", "gitRepositoryEnabled": True})
    api = call("POST", "/api/project", {"name": "api", "gitRepositoryEnabled": True})
    pipelines = {}
    for project, name in ((web, "web-ci"), (api, "api-ci"), (api, "api-deploy")):
        source = SOURCES[name]
        pipeline = call("POST", "/api/pipeline", {"name": name, "projectId": project["id"]})
        editor = call("GET", "/api/pipeline/%s/editor" % pipeline["id"])
        call("POST", "/api/pipeline/%s/commit" % pipeline["id"],
             {"source": source, "message": "Add " + name,
              "expectedCommitSha": editor.get("commitSha")})
        pipelines[name] = pipeline

    variables = call("POST", "/api/variable-groups",
                     {"name": "build-settings", "description": "Shared build settings"})
    call("PUT", "/api/variable-groups/%s/variables" % variables["id"],
         {"variables": [{"name": "GO_VERSION", "value": "1.22"},
                        {"name": "NODE_VERSION", "value": "20"}]})
    secrets = call("POST", "/api/secret-groups",
                   {"name": "deploy-credentials", "description": "Staging deployment"})
    call("PUT", "/api/secret-groups/%s/secrets" % secrets["id"],
         {"secrets": [{"name": "STAGING_DEPLOY_KEY", "value": "demo-" + new_id()}]})
    for name in ("web-ci", "api-ci"):
        call("PUT", "/api/pipeline/%s/variable-group" % pipelines[name]["id"],
             {"variableGroupId": variables["id"]})
    call("PUT", "/api/pipeline/%s/secret-group" % pipelines["api-deploy"]["id"],
         {"secretGroupId": secrets["id"]})

    state = emulator.state
    with state.lock:
        _finished_run(state, team["id"], pipelines["web-ci"], 1, "SUCCESS", hours_ago=26,
                      tests=(128, 0))
        _finished_run(state, team["id"], pipelines["web-ci"], 2, "FAILED", hours_ago=5,
                      tests=(128, 3))
        _finished_run(state, team["id"], pipelines["api-ci"], 1, "SUCCESS", hours_ago=3,
                      tests=(188, 0))
        _live_run(state, team["id"], pipelines["api-ci"], 2)
        state.run_timeline = run_timeline
    return {"email": USER["email"], "password": password, "workspace": TEAM_WORKSPACE["slug"]}


def _stamp(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def _log(moment, action, message, action_type="step"):
    return {"actionName": action, "actionType": action_type, "message": message,
            "timestamp": _stamp(moment)}


def _report(tests, failures, moment):
    return {"id": new_id(), "actionId": new_id(), "actionName": "test", "format": "JUNIT",
            "reportPattern": "reports/*.xml", "files": 1, "tests": tests, "failures": failures,
            "errors": 0, "skipped": 2, "durationSeconds": 41.5, "created": _stamp(moment)}


def _run_record(workspace_id, pipeline, number, status, started):
    return {"pipelineId": pipeline["id"], "pipelineName": pipeline["name"],
            "executionNumber": number, "status": status, "startedAt": _stamp(started),
            "completedAt": "", "errorMessage": "", "_workspaceId": workspace_id,
            "_statusSequence": [], "_logs": [], "_testReports": []}


def _finished_run(state, workspace_id, pipeline, number, status, hours_ago, tests):
    started = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(hours=hours_ago)
    ended = started + datetime.timedelta(minutes=2, seconds=14)
    run = _run_record(workspace_id, pipeline, number, status, started)
    run["completedAt"] = _stamp(ended)
    total, failures = tests
    run["_logs"] = [_log(started, "", "Run queued", "system"),
                    _log(started, "checkout", "Checked out main")]
    for step in _steps(SOURCES[pipeline["name"]]):
        run["_logs"].append(_log(started, step, "$ " + step))
    if failures:
        run["errorMessage"] = "step failed: tests"
        run["_logs"].append(_log(ended, "test", "%d of %d tests failed" % (failures, total)))
    run["_logs"].append(_log(ended, "", "Run is " + status, "system"))
    run["_testReports"] = [_report(total, failures, ended)]
    state.insert("executions", run)
    pipeline_record = state.get("pipelines", pipeline["id"])
    pipeline_record["lastStatus"] = status


def _live_run(state, workspace_id, pipeline, number):
    started = datetime.datetime.now(datetime.timezone.utc)
    run = _run_record(workspace_id, pipeline, number, "RUNNING", started)
    run["_logs"] = [_log(started, "", "Run queued", "system"),
                    _log(started, "", "Run is RUNNING", "system")]
    run["_timeline"] = [{"at": at, "log": {"message": message, "action_name": action,
                                           "action_type": "step"}}
                        for at, _, action, message in LIVE_RUN]
    run["_timeline"].append({"at": LIVE_RUN_ENDS_AFTER, "status": "SUCCESS",
                             "testReport": _report(188, 0, started)})
    state.insert("executions", run)
    state.get("pipelines", pipeline["id"])["lastStatus"] = "RUNNING"


def _steps(source):
    """The commands of a pipeline source's steps."""
    return [line.split("run:", 1)[1].strip() for line in source.splitlines()
            if line.strip().startswith("run:")]


def run_timeline(pipeline):
    """A new run of `pipeline`: one step of its source every few seconds, then a test report."""
    steps = _steps(pipeline.get("_source", "")) or ["make test"]
    timeline = [{"at": 1, "status": "RUNNING"}]
    at = 2
    for step in steps:
        timeline.append({"at": at, "log": {"message": "$ " + step, "action_name": step,
                                           "action_type": "step"}})
        timeline.append({"at": at + 2, "log": {"message": "done", "action_name": step,
                                               "action_type": "step"}})
        at += 3
    timeline.append({"at": at, "testReport": _report(42, 0,
                                                     datetime.datetime.now(datetime.timezone.utc))})
    timeline.append({"at": at, "log": {"message": "Collected 1 test report: 42 tests, 0 failed",
                                       "action_name": "report", "action_type": "step"}})
    timeline.append({"at": at + 1, "status": "SUCCESS"})
    return timeline
