"""Deployment agents, their enrollment tokens, and deployment targets."""

import datetime

from .guards import integer_field, optional_text, require_workspace, text_field, workspace_record
from .router import bad_request, conflict, created, no_content, ok
from .state import new_token, now_text, public

TARGET_KINDS = ("MACHINE", "CONTAINER", "SWARM")
UPDATE_STRATEGIES = ("DOCKER_COMPOSE", "DOCKER_CONTAINER", "DOCKER_SWARM", "DOCKER_STACK")
DEFAULT_ENROLLMENT_SECONDS = 3600


def register(router, state):
    def list_agents(request):
        with state.lock:
            workspace = require_workspace(state, request)
            return ok([public(a) for a in state.in_workspace("agents", workspace["id"])])

    def create_enrollment_token(request):
        body = request.json()
        agent_name = text_field(body, "agentName")
        if "expiresInSeconds" not in body:
            raise bad_request("expiresInSeconds is required (null for the default)")
        seconds = integer_field(body, "expiresInSeconds", required=False, minimum=1)
        with state.lock:
            workspace = require_workspace(state, request)
            expires = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(
                seconds=min(seconds or DEFAULT_ENROLLMENT_SECONDS, 10 * 365 * 86400)
            )
            token = state.insert(
                "enrollmentTokens",
                {
                    "token": "enr_" + new_token()[4:],
                    "expiresAt": expires.strftime("%Y-%m-%dT%H:%M:%SZ"),
                    "agentName": agent_name,
                    "_workspaceId": workspace["id"],
                },
            )
            return created({"token": token["token"], "expiresAt": token["expiresAt"]})

    def delete_agent(request, agentId):
        with state.lock:
            agent = workspace_record(state, "agents", request, agentId, "deployment agent")
            state.remove("agents", agent["id"])
            for target in state.find("targets", agentId=agent["id"]):
                target.update(agentId=None, agentName="")
            return no_content()

    def list_targets(request):
        with state.lock:
            workspace = require_workspace(state, request)
            return ok([public(t) for t in state.in_workspace("targets", workspace["id"])])

    def get_target(request, targetId):
        with state.lock:
            return ok(public(target_of(state, request, targetId)))

    def create_target(request):
        draft = read_draft(request.json())
        with state.lock:
            workspace = require_workspace(state, request)
            check_draft(state, request, draft, None)
            stamp = now_text()
            target = state.insert(
                "targets",
                dict(
                    draft,
                    revision=1,
                    enabled=True,
                    created=stamp,
                    updated=stamp,
                    _workspaceId=workspace["id"],
                ),
            )
            return created(public(target))

    def update_target(request, targetId):
        body = request.json()
        draft = read_draft(body)
        revision = integer_field(body, "revision")
        with state.lock:
            target = target_of(state, request, targetId)
            if revision != target["revision"]:
                raise conflict("the deployment target was changed by someone else")
            check_draft(state, request, draft, target["id"])
            target.update(draft, revision=target["revision"] + 1, updated=now_text())
            return ok(public(target))

    def disable_target(request, targetId):
        with state.lock:
            target = target_of(state, request, targetId)
            target.update(enabled=False, updated=now_text())
            return no_content()

    def enable_target(request, targetId):
        with state.lock:
            target = target_of(state, request, targetId)
            target.update(enabled=True, updated=now_text())
            return ok(public(target))

    router.add("GET", "/api/deployment-agents", list_agents)
    router.add("POST", "/api/deployment-agents/enrollment-tokens", create_enrollment_token)
    router.add("DELETE", "/api/deployment-agents/{agentId}", delete_agent)
    router.add("GET", "/api/deployment-targets", list_targets)
    router.add("POST", "/api/deployment-targets", create_target)
    router.add("GET", "/api/deployment-targets/{targetId}", get_target)
    router.add("PUT", "/api/deployment-targets/{targetId}", update_target)
    router.add("DELETE", "/api/deployment-targets/{targetId}", disable_target)
    router.add("POST", "/api/deployment-targets/{targetId}/enable", enable_target)


def target_of(state, request, target_id):
    return workspace_record(state, "targets", request, target_id, "deployment target")


def read_draft(body):
    if "agentId" not in body:
        raise bad_request("agentId is required (null for no agent)")
    configuration = body.get("configuration")
    if not isinstance(configuration, dict):
        raise bad_request("configuration must be a JSON object")
    draft = {
        "agentId": optional_text(body, "agentId"),
        "name": text_field(body, "name"),
        "referenceName": text_field(body, "referenceName"),
        "targetKind": text_field(body, "targetKind"),
        "updateStrategy": text_field(body, "updateStrategy"),
        "configuration": configuration,
    }
    if draft["targetKind"] not in TARGET_KINDS:
        raise bad_request("targetKind must be one of " + ", ".join(TARGET_KINDS))
    if draft["updateStrategy"] not in UPDATE_STRATEGIES:
        raise bad_request("updateStrategy must be one of " + ", ".join(UPDATE_STRATEGIES))
    return draft


def check_draft(state, request, draft, own_id):
    """The agent must be one of the workspace's, and reference names are unique in it."""
    draft["agentName"] = ""
    if draft["agentId"] is not None:
        agent = workspace_record(state, "agents", request, draft["agentId"], "deployment agent")
        draft["agentName"] = agent["name"]
    for other in state.in_workspace("targets", request.workspace["id"]):
        if other["referenceName"] == draft["referenceName"] and other["id"] != own_id:
            raise conflict("reference name is already used: " + draft["referenceName"])
