"""The control API under /__emulator/ through which tests set up and inspect the emulator.

It needs no credentials and is never recorded in the request log."""

import json

from . import routes_auth
from .guards import text_field
from .router import bad_request, created, no_content, not_found, ok
from .routes_service import DEFAULT_MANIFEST_PATH
from .state import COLLECTIONS, public, DEFAULT_BROWSER_LOGIN, ORGANIZATION_SCOPED, WORKSPACE_SCOPED

PREFIX = "/__emulator"

# What a seeded record gets when the test leaves it out, so that the routes can rely on it.
SEED_DEFAULTS = {
    "workspaces": {"personal": False, "_members": {}},
    "organizations": {"personal": False, "_members": {}},
    "teams": {"_members": []},
    "pipelines": {"lastStatus": "", "continueOnError": False, "_source": "", "_revision": 1},
    "variableGroups": {"_entries": []},
    "secretGroups": {"_entries": []},
    "registries": {"_images": []},
    "executions": {"status": "QUEUED", "_logs": [], "_testReports": [], "_statusSequence": []},
}


def register(router, state):
    def reset(request):
        state.reset()
        return no_content()

    def create_user(request):
        body = request.json()
        fields = {key: text_field(body, key) for key in ("name", "email", "handle", "password")}
        with state.lock:
            user = routes_auth.create_user(state, **fields)
            token = state.issue_token(user["id"])
            owned = {"_members": {user["id"]: "OWNER"}, "personal": True}
            (workspace,) = state.find("workspaces", **owned)
            (organization,) = state.find("organizations", **owned)
            return created(
                {
                    "user": public(user),
                    "token": token,
                    "workspaceId": workspace["id"],
                    "organizationId": organization["id"],
                }
            )

    def issue_token(request):
        email = text_field(request.json(), "email")
        with state.lock:
            user = routes_auth.find_user_by_email(state, email)
            if user is None:
                raise not_found("no user with email " + email)
            return created({"token": state.issue_token(user["id"])})

    def revoke_token(request):
        token = text_field(request.json(), "token")
        with state.lock:
            state.tokens.pop(token, None)
            return no_content()

    def add_member(collection):
        def handler(request):
            body = request.json()
            record_id = text_field(body, "id")
            email = text_field(body, "email")
            role = text_field(body, "role")
            with state.lock:
                record = state.get(collection, record_id)
                user = routes_auth.find_user_by_email(state, email)
                if record is None or user is None:
                    raise not_found("unknown " + collection + " id or user email")
                record["_members"][user["id"]] = role
                return no_content()

        return handler

    def seed(request):
        body = request.json()
        collection = text_field(body, "collection")
        records = body.get("records")
        if collection not in COLLECTIONS or not isinstance(records, list):
            raise bad_request("seed needs a known collection and a records array")
        scope = {}
        if collection in WORKSPACE_SCOPED:
            scope["_workspaceId"] = text_field(body, "workspaceId")
        if collection in ORGANIZATION_SCOPED:
            scope["_organizationId"] = text_field(body, "organizationId")
            scope["organizationId"] = scope["_organizationId"]
        with state.lock:
            defaults = SEED_DEFAULTS.get(collection, {})
            inserted = [
                state.insert(collection, {**defaults, **scope, **record}) for record in records
            ]
            return created({"records": inserted})

    def read_state(request, collection):
        with state.lock:
            if collection == "tokens":
                return ok(dict(state.tokens))
            if collection not in COLLECTIONS:
                raise not_found("unknown collection: " + collection)
            return ok(list(state.collection(collection).values()))

    def publish_release(request):
        body = request.json()
        if "rawBody" in body:
            payload = text_field(body, "rawBody", allow_empty=True)
        else:
            payload = json.dumps(body.get("manifest"))
        with state.lock:
            state.release = {
                "path": body.get("path", DEFAULT_MANIFEST_PATH),
                "status": body.get("status", 200),
                "body": payload,
                "contentType": body.get("contentType", "application/json"),
            }
            return no_content()

    def withdraw_release(request):
        with state.lock:
            state.release = None
            return no_content()

    def browser_login_settings(request):
        body = request.json()
        unknown = set(body) - set(DEFAULT_BROWSER_LOGIN)
        if unknown:
            raise bad_request("unknown browser login settings: " + ", ".join(sorted(unknown)))
        with state.lock:
            state.browser_login.update(body)
            return ok(state.browser_login)

    def approve(request):
        body = request.json()
        code = body.get("authorizationCode")
        with state.lock:
            pending = [
                login
                for login in state.collection("browserLogins").values()
                if login["status"] == "pending" and code in (None, login["authorizationCode"])
            ]
            if not pending:
                raise not_found("no pending browser login")
            login = pending[-1]
            routes_auth.approve(state, login, body.get("email", ""), deny=body.get("deny", False))
            return ok({"authorizationCode": login["authorizationCode"], "status": login["status"]})

    def add_fault(request):
        body = request.json()
        if not isinstance(body.get("path", body.get("pathPrefix")), str):
            raise bad_request("a fault needs a path or a pathPrefix")
        count = body.get("count", 1)
        if not isinstance(count, int) or count < 1:
            raise bad_request("count must be a positive integer")
        with state.lock:
            state.faults.append(dict(body, count=count))
            return created(body)

    def list_faults(request):
        with state.lock:
            return ok(list(state.faults))

    def clear_faults(request):
        with state.lock:
            state.faults.clear()
            return no_content()

    def list_requests(request):
        with state.lock:
            return ok(list(state.requests))

    def clear_requests(request):
        with state.lock:
            state.requests.clear()
            return no_content()

    def stats(request):
        with state.lock:
            return ok({"connections": state.connections, "requests": len(state.requests)})

    router.add("POST", PREFIX + "/reset", reset)
    router.add("POST", PREFIX + "/users", create_user)
    router.add("POST", PREFIX + "/tokens", issue_token)
    router.add("POST", PREFIX + "/tokens/revoke", revoke_token)
    router.add("POST", PREFIX + "/workspace-members", add_member("workspaces"))
    router.add("POST", PREFIX + "/organization-members", add_member("organizations"))
    router.add("POST", PREFIX + "/seed", seed)
    router.add("GET", PREFIX + "/state/{collection}", read_state)
    router.add("PUT", PREFIX + "/release", publish_release)
    router.add("DELETE", PREFIX + "/release", withdraw_release)
    router.add("PUT", PREFIX + "/browser-login", browser_login_settings)
    router.add("POST", PREFIX + "/approve", approve)
    def outage(request):
        seconds = float((request.json() or {}).get("seconds", 0))
        with state.lock:
            hooks = list(state.outage_hooks)
        for hook in hooks:
            hook(seconds)
        return ok({"seconds": seconds})

    router.add("POST", PREFIX + "/outage", outage)
    router.add("POST", PREFIX + "/faults", add_fault)
    router.add("GET", PREFIX + "/faults", list_faults)
    router.add("DELETE", PREFIX + "/faults", clear_faults)
    router.add("GET", PREFIX + "/requests", list_requests)
    router.add("DELETE", PREFIX + "/requests", clear_requests)
    router.add("GET", PREFIX + "/stats", stats)


def take_fault(state, request):
    """The first armed fault that matches the request, using up one of its count."""
    with state.lock:
        for fault in state.faults:
            if fault.get("method") not in (None, request.method):
                continue
            if "path" in fault and fault["path"] not in (request.raw_path, request.target):
                continue
            if "pathPrefix" in fault and not request.raw_path.startswith(fault["pathPrefix"]):
                continue
            fault["count"] -= 1
            if fault["count"] == 0:
                state.faults.remove(fault)
            return dict(fault)
    return None

