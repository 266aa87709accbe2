"""Pipelines (settings, source validation, the editor state, commits) and pull requests."""

import difflib
import hashlib

from .guards import (
    flag_field,
    optional_text,
    require_workspace,
    slug_of,
    text_field,
    workspace_record,
)
from .router import (
    ServiceError,
    bad_request,
    conflict,
    created,
    forbidden,
    no_content,
    not_found,
    ok,
)
from .state import now_text, public

RUNNER_PROFILES = ("default", "small", "medium", "large", "gpu")
# A line holding this marker makes a source invalid, so tests can provoke diagnostics.
ERROR_MARKER = "!error"


def register(router, state):
    def list_pipelines(request):
        with state.lock:
            workspace = require_workspace(state, request)
            pipelines = state.in_workspace("pipelines", workspace["id"])
            return ok([pipeline_view(state, p) for p in pipelines])

    def get_pipeline(request, pipelineId):
        with state.lock:
            return ok(pipeline_view(state, pipeline_of(state, request, pipelineId)))

    def create_pipeline(request):
        body = request.json()
        name = text_field(body, "name")
        project_id = text_field(body, "projectId")
        with state.lock:
            project = workspace_record(state, "projects", request, project_id, "project")
            if state.find("pipelines", projectId=project_id, name=name):
                raise conflict("a pipeline with this name already exists: " + name)
            source = "name: %s\nsteps:\n  - action: shell\n    run: make test\n" % name
            stamp = now_text()
            pipeline = state.insert(
                "pipelines",
                {
                    "name": name,
                    "projectId": project["id"],
                    "lastStatus": "",
                    "secretGroupId": None,
                    "variableGroupId": None,
                    "continueOnError": False,
                    "runnerProfileCode": "default",
                    "created": stamp,
                    "updated": stamp,
                    "_workspaceId": request.workspace["id"],
                    "_source": source,
                    "_revision": 1,
                    "_commitSha": commit_sha(project["id"], source, 1),
                },
            )
            return created(pipeline_view(state, pipeline))

    def group_setter(key, collection, label):
        def handler(request, pipelineId):
            body = request.json()
            if key not in body:
                raise bad_request(key + " is required (null to detach)")
            group_id = optional_text(body, key)
            with state.lock:
                pipeline = pipeline_of(state, request, pipelineId)
                if group_id is not None:
                    workspace_record(state, collection, request, group_id, label)
                pipeline[key] = group_id
                return no_content()

        return handler

    def set_continue_on_error(request, pipelineId):
        value = flag_field(request.json(), "continueOnError")
        with state.lock:
            pipeline_of(state, request, pipelineId)["continueOnError"] = value
            return no_content()

    def set_runner(request, pipelineId):
        code = text_field(request.json(), "runnerProfileCode")
        if code not in RUNNER_PROFILES:
            raise bad_request("unknown runner profile: " + code)
        with state.lock:
            pipeline_of(state, request, pipelineId)["runnerProfileCode"] = code
            return no_content()

    def delete_pipeline(request, pipelineId):
        with state.lock:
            state.remove("pipelines", pipeline_of(state, request, pipelineId)["id"])
            return no_content()

    def validate_source(request):
        source = text_field(request.json(), "source", allow_empty=True)
        with state.lock:
            require_workspace(state, request)
            diagnostics = validate(source)
            return ok({"valid": not diagnostics, "diagnostics": diagnostics})

    def editor(request, pipelineId):
        with state.lock:
            return ok(editor_view(pipeline_of(state, request, pipelineId)))

    def commit(request, pipelineId):
        body = request.json()
        source = text_field(body, "source", allow_empty=True)
        text_field(body, "message", allow_empty=True)
        if "expectedCommitSha" not in body:
            raise bad_request("expectedCommitSha is required (null for none)")
        expected = optional_text(body, "expectedCommitSha")
        with state.lock:
            pipeline = pipeline_of(state, request, pipelineId)
            project = state.get("projects", pipeline["projectId"]) or {}
            if project.get("requirePullRequest"):
                raise forbidden("this project only accepts changes through pull requests")
            if expected != pipeline.get("_commitSha"):
                raise conflict("the pipeline source changed since it was read")
            refuse_invalid(source)
            apply_source(pipeline, source)
            return ok(editor_view(pipeline))

    def pull_request(request, pipelineId):
        body = request.json()
        source = text_field(body, "source", allow_empty=True)
        title = text_field(body, "title", allow_empty=True)
        with state.lock:
            pipeline = pipeline_of(state, request, pipelineId)
            project = state.get("projects", pipeline["projectId"]) or {}
            if not project.get("repositoryId"):
                raise conflict("project has no hosted repository")
            refuse_invalid(source)
            if "pullRequestId" in body:
                existing = open_pull_request(state, request, text_field(body, "pullRequestId"))
                if existing["_pipelineId"] != pipeline["id"]:
                    raise conflict("the pull request belongs to another pipeline")
                existing["_source"] = source
                existing["headCommitSha"] = commit_sha(existing["id"], source, 0)
                existing["title"] = title or existing["title"]
                existing["diff"] = diff(pipeline.get("_source", ""), source)
                return ok(summary(existing))
            number = 1 + len(state.find("pullRequests", repositoryId=project["repositoryId"]))
            branch = text_field(body, "branch", allow_empty=True)
            base_sha = pipeline.get("_commitSha") or ""
            created_pull_request = state.insert(
                "pullRequests",
                {
                    "number": number,
                    "title": title or "Update pipeline " + pipeline["name"],
                    "status": "OPEN",
                    "sourceBranch": branch or "velm/%s-%d" % (slug_of(pipeline["name"]), number),
                    "targetBranch": "main",
                    "headCommitSha": commit_sha(pipeline["id"], source, number),
                    "created": now_text(),
                    "description": text_field(body, "description", allow_empty=True),
                    "baseCommitSha": base_sha,
                    "mergeCommitSha": "",
                    "authorName": request.user["name"],
                    "mergedByName": "",
                    "mergedAt": "",
                    "diff": diff(pipeline.get("_source", ""), source),
                    "repositoryId": project["repositoryId"],
                    "_workspaceId": request.workspace["id"],
                    "_pipelineId": pipeline["id"],
                    "_source": source,
                },
            )
            return created(summary(created_pull_request))

    def list_pull_requests(request, repositoryId):
        status = request.query_value("status")
        with state.lock:
            workspace = require_workspace(state, request)
            if not state.find("projects", _workspaceId=workspace["id"], repositoryId=repositoryId):
                raise not_found("repository not found: " + repositoryId)
            pulls = state.find("pullRequests", repositoryId=repositoryId)
            if status:
                pulls = [p for p in pulls if p["status"].upper() == status.upper()]
            return ok([summary(p) for p in sorted(pulls, key=lambda p: -p["number"])])

    def get_pull_request(request, pullRequestId):
        with state.lock:
            pull = workspace_record(state, "pullRequests", request, pullRequestId, "pull request")
            return ok(public(pull))

    def merge(request, pullRequestId):
        message = text_field(request.json(), "message", allow_empty=True)
        with state.lock:
            pull = open_pull_request(state, request, pullRequestId)
            pipeline = state.get("pipelines", pull["_pipelineId"])
            sha = commit_sha(pull["id"], message, pull["number"])
            pull.update(
                status="MERGED",
                mergeCommitSha=sha,
                mergedByName=request.user["name"],
                mergedAt=now_text(),
            )
            if pipeline is not None:
                apply_source(pipeline, pull["_source"], sha)
            return ok(summary(pull))

    def close(request, pullRequestId):
        with state.lock:
            pull = open_pull_request(state, request, pullRequestId)
            pull["status"] = "CLOSED"
            return ok(summary(pull))

    base = "/api/pipeline/{pipelineId}"
    router.add("GET", "/api/pipeline/list/simple", list_pipelines)
    router.add("POST", "/api/pipeline", create_pipeline)
    router.add("POST", "/api/pipeline/validate-source", validate_source)
    router.add("GET", base, get_pipeline)
    router.add("DELETE", base, delete_pipeline)
    set_secret_group = group_setter("secretGroupId", "secretGroups", "secret group")
    set_variable_group = group_setter("variableGroupId", "variableGroups", "variable group")
    router.add("PUT", base + "/secret-group", set_secret_group)
    router.add("PUT", base + "/variable-group", set_variable_group)
    router.add("PUT", base + "/continue-on-error", set_continue_on_error)
    router.add("PUT", "/api/v1/pipelines/{pipelineId}/runner", set_runner)
    router.add("GET", base + "/editor", editor)
    router.add("POST", base + "/commit", commit)
    router.add("POST", base + "/pull-request", pull_request)
    router.add("GET", "/api/repositories/{repositoryId}/pulls", list_pull_requests)
    router.add("GET", "/api/pulls/{pullRequestId}", get_pull_request)
    router.add("POST", "/api/pulls/{pullRequestId}/merge", merge)
    router.add("POST", "/api/pulls/{pullRequestId}/close", close)


def pipeline_of(state, request, pipeline_id):
    return workspace_record(state, "pipelines", request, pipeline_id, "pipeline")


def pipeline_view(state, pipeline):
    project = state.get("projects", pipeline.get("projectId")) or {}
    return dict(public(pipeline), projectName=project.get("name", ""))


def editor_view(pipeline):
    source = pipeline.get("_source", "")
    return {
        "pipelineId": pipeline["id"],
        "revision": pipeline.get("_revision", 1),
        "source": {
            "validSource": source,
            "draftSource": pipeline.get("_draftSource"),
            "status": "VALID" if not validate(source) else "INVALID",
        },
        "commitSha": pipeline.get("_commitSha"),
        "dirty": pipeline.get("_draftSource") is not None,
        "diagnostics": validate(pipeline.get("_draftSource") or source),
    }


def validate(source):
    """The emulator's pipeline grammar: a source is valid unless it is blank or has a line
    containing the error marker."""
    if not source.strip():
        return [diagnostic("EMPTY_SOURCE", "pipeline source is empty", 1, 1)]
    return [
        diagnostic("SYNTAX", "unexpected '%s'" % ERROR_MARKER, number, line.index(ERROR_MARKER) + 1)
        for number, line in enumerate(source.split("\n"), start=1)
        if ERROR_MARKER in line
    ]


def diagnostic(code, message, line, column):
    return {"code": code, "message": message, "startLine": line, "startColumn": column}


def refuse_invalid(source):
    diagnostics = validate(source)
    if diagnostics:
        raise ServiceError(422, "pipeline source is invalid", diagnostics=diagnostics)


def apply_source(pipeline, source, sha=None):
    pipeline["_source"] = source
    pipeline["_revision"] = pipeline.get("_revision", 1) + 1
    pipeline["_commitSha"] = sha or commit_sha(pipeline["id"], source, pipeline["_revision"])
    pipeline["_draftSource"] = None
    pipeline["updated"] = now_text()


def commit_sha(seed, text, number):
    return hashlib.sha1(("%s\0%s\0%d" % (seed, text, number)).encode("utf-8")).hexdigest()


def diff(old, new):
    lines = difflib.unified_diff(
        old.splitlines(keepends=True), new.splitlines(keepends=True), "a/pipeline", "b/pipeline"
    )
    return "".join(lines)


SUMMARY_KEYS = (
    "id", "number", "title", "status", "sourceBranch", "targetBranch", "headCommitSha", "created",
)


def summary(pull):
    return {key: pull.get(key) for key in SUMMARY_KEYS}


def open_pull_request(state, request, pull_request_id):
    pull = workspace_record(state, "pullRequests", request, pull_request_id, "pull request")
    if pull["status"] != "OPEN":
        raise conflict("the pull request is " + pull["status"].lower())
    return pull
