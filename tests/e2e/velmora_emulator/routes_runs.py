"""Pipeline runs (the service calls them executions), their logs and test reports, and the
dashboard figures computed from them.

A run moves on by one status each time it is fetched, through the pipeline's "_runStatuses"
(default RUNNING, SUCCESS) or a seeded run's "_statusSequence", so that following a run ends.
A run with a "_timeline" instead moves on with the clock: its events (a status, a log line, a
test report) happen that many seconds after the run is first looked at."""

import datetime
import time

from .guards import require_workspace, workspace_record
from .router import conflict, created, no_content, ok
from .state import new_id, now_text, public

FINAL_STATUSES = ("SUCCESS", "FAILED", "CANCELLED", "CANCELED", "STOPPED", "SKIPPED")
DEFAULT_RUN_STATUSES = ["RUNNING", "SUCCESS"]


def register(router, state):
    def start(request, pipelineId):
        with state.lock:
            pipeline = workspace_record(state, "pipelines", request, pipelineId, "pipeline")
            number = 1 + len(state.find("executions", pipelineId=pipeline["id"]))
            timeline = None
            if state.run_timeline is not None and "_runStatuses" not in pipeline:
                timeline = state.run_timeline(pipeline)
            run = state.insert(
                "executions",
                {
                    "pipelineId": pipeline["id"],
                    "pipelineName": pipeline["name"],
                    "executionNumber": number,
                    "status": "QUEUED",
                    "startedAt": now_text(),
                    "completedAt": "",
                    "errorMessage": "",
                    "_workspaceId": request.workspace["id"],
                    "_statusSequence": (
                        [] if timeline else list(pipeline.get("_runStatuses", DEFAULT_RUN_STATUSES))
                    ),
                    "_logs": [log_entry("Run queued")],
                    "_testReports": [],
                    **({"_timeline": timeline} if timeline else {}),
                },
            )
            catch_up(state, run)
            pipeline["lastStatus"] = run["status"]
            return created(public(run))

    def list_runs(request):
        with state.lock:
            workspace = require_workspace(state, request)
            runs = caught_up(state, state.in_workspace("executions", workspace["id"]))
            return ok([public(r) for r in newest_first(runs)])

    def list_pipeline_runs(request, pipelineId):
        with state.lock:
            pipeline = workspace_record(state, "pipelines", request, pipelineId, "pipeline")
            runs = caught_up(state, state.find("executions", pipelineId=pipeline["id"]))
            return ok([public(r) for r in newest_first(runs)])

    def get_run(request, executionId):
        with state.lock:
            run = run_of(state, request, executionId)
            catch_up(state, run)
            advance(state, run)
            return ok(public(run))

    def logs(request, executionId):
        with state.lock:
            run = run_of(state, request, executionId)
            catch_up(state, run)
            return ok(list(run.get("_logs", [])))

    def test_reports(request, executionId):
        with state.lock:
            run = run_of(state, request, executionId)
            catch_up(state, run)
            reports = run.get("_testReports", [])
            return ok([dict(report, executionId=run["id"]) for report in reports])

    def stop(request, executionId):
        with state.lock:
            run = run_of(state, request, executionId)
            if run["status"] in FINAL_STATUSES:
                raise conflict("the run has already finished")
            run["_statusSequence"] = []
            run.pop("_timeline", None)
            set_status(state, run, "CANCELLED")
            return no_content()

    def stats(request):
        with state.lock:
            workspace = require_workspace(state, request)
            runs = caught_up(state, state.in_workspace("executions", workspace["id"]))
            finished = [r for r in runs if r["status"] in FINAL_STATUSES]
            succeeded = [r for r in finished if r["status"] == "SUCCESS"]
            today = now_text()[:10]
            return ok(
                {
                    "totalPipelines": len(state.in_workspace("pipelines", workspace["id"])),
                    "executionsToday": sum(1 for r in runs if r.get("startedAt", "")[:10] == today),
                    "successRate": 100.0 * len(succeeded) / len(finished) if finished else 0.0,
                    "avgDuration": average_duration(finished),
                }
            )

    def recent(request):
        with state.lock:
            workspace = require_workspace(state, request)
            runs = caught_up(state, state.in_workspace("executions", workspace["id"]))
            runs = newest_first(runs)[:10]
            return ok([activity(state, run) for run in runs])

    def pipelines_status(request):
        with state.lock:
            workspace = require_workspace(state, request)
            pipelines = state.in_workspace("pipelines", workspace["id"])
            return ok([pipeline_status(state, p) for p in pipelines])

    router.add("POST", "/api/pipeline/{pipelineId}/executions", start)
    router.add("GET", "/api/pipeline/{pipelineId}/executions", list_pipeline_runs)
    router.add("GET", "/api/executions", list_runs)
    router.add("GET", "/api/executions/{executionId}", get_run)
    router.add("GET", "/api/executions/{executionId}/logs", logs)
    router.add("GET", "/api/executions/{executionId}/test-reports", test_reports)
    router.add("POST", "/api/executions/{executionId}/stop", stop)
    router.add("GET", "/api/dashboard/stats", stats)
    router.add("GET", "/api/dashboard/recent-activity", recent)
    router.add("GET", "/api/dashboard/pipelines-status", pipelines_status)


def run_of(state, request, execution_id):
    return workspace_record(state, "executions", request, execution_id, "run")


def newest_first(runs):
    def order(run):
        return (run.get("startedAt", ""), run.get("executionNumber") or 0)

    return sorted(runs, key=order, reverse=True)


def log_entry(message, action_name="", action_type="system"):
    return {
        "actionName": action_name,
        "actionType": action_type,
        "message": message,
        "timestamp": now_text(),
    }


def catch_up(state, run):
    """Applies the due events of a run's timeline. Its clock starts when the run is first looked
    at, so whoever follows a seeded run sees it progress however long after seeding that is."""
    timeline = run.get("_timeline")
    if not timeline:
        return
    now = time.monotonic()
    started = run.setdefault("_timelineStart", now)
    while timeline and timeline[0]["at"] <= now - started:
        event = timeline.pop(0)
        if "log" in event:
            run.setdefault("_logs", []).append(log_entry(**event["log"]))
        if "testReport" in event:
            report = dict(event["testReport"], id=new_id(), created=now_text())
            run.setdefault("_testReports", []).append(report)
        if "status" in event:
            set_status(state, run, event["status"])


def caught_up(state, runs):
    for run in runs:
        catch_up(state, run)
    return runs


def advance(state, run):
    sequence = run.get("_statusSequence") or []
    if sequence:
        set_status(state, run, sequence.pop(0))


def set_status(state, run, status):
    run["status"] = status
    run.setdefault("_logs", []).append(log_entry("Run is " + status))
    if status in FINAL_STATUSES:
        run["completedAt"] = now_text()
    pipeline = state.get("pipelines", run.get("pipelineId"))
    if pipeline is not None:
        pipeline["lastStatus"] = status


def _parse(text):
    try:
        return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ")
    except (TypeError, ValueError):
        return None


def average_duration(runs):
    durations = []
    for run in runs:
        start, end = _parse(run.get("startedAt")), _parse(run.get("completedAt"))
        if start and end:
            durations.append((end - start).total_seconds())
    if not durations:
        return "0s"
    seconds = int(round(sum(durations) / len(durations)))
    return "%dm %ds" % divmod(seconds, 60) if seconds >= 60 else "%ds" % seconds


def time_ago(text):
    start = _parse(text)
    if start is None:
        return ""
    now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
    minutes = int((now - start).total_seconds() // 60)
    return "just now" if minutes < 1 else "%d minutes ago" % minutes


def project_name(state, pipeline_id):
    pipeline = state.get("pipelines", pipeline_id) or {}
    return (state.get("projects", pipeline.get("projectId")) or {}).get("name", "")


def activity(state, run):
    return {
        "executionId": run["id"],
        "pipelineName": run.get("pipelineName", ""),
        "projectName": project_name(state, run.get("pipelineId")),
        "status": run["status"],
        "timeAgo": time_ago(run.get("startedAt")),
        "message": "Run #%s of %s: %s"
        % (run.get("executionNumber"), run.get("pipelineName", ""), run["status"]),
    }


def pipeline_status(state, pipeline):
    runs = newest_first(state.find("executions", pipelineId=pipeline["id"]))
    last = runs[0] if runs else {}
    return {
        "pipelineId": pipeline["id"],
        "pipelineName": pipeline["name"],
        "projectName": project_name(state, pipeline["id"]),
        "lastExecutionStatus": last.get("status", ""),
        "lastExecutionTime": last.get("startedAt", ""),
        "lastExecutionId": last.get("id", ""),
    }
