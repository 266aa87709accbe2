"""Workspaces: the scope of projects, pipelines, groups, deployment resources and runs."""

from .guards import authenticate, optional_text, slug_of, text_field
from .router import conflict, created, forbidden, not_found, ok
from .state import now_text, public


def register(router, state):
    def list_workspaces(request):
        with state.lock:
            user = authenticate(state, request)
            return ok([view(w, user) for w in member_workspaces(state, user)])

    def create(request):
        body = request.json()
        name = text_field(body, "name")
        slug = optional_text(body, "slug")
        with state.lock:
            user = authenticate(state, request)
            workspace = create_workspace(state, name, slug or slug_of(name), user, personal=False)
            return created(view(workspace, user))

    def rename(request, workspaceId):
        body = request.json()
        name = text_field(body, "name")
        with state.lock:
            user = authenticate(state, request)
            workspace = state.get("workspaces", workspaceId)
            if workspace is None or user["id"] not in workspace["_members"]:
                raise not_found("workspace not found: " + workspaceId)
            if workspace["_members"][user["id"]] not in ("OWNER", "ADMIN"):
                raise forbidden()
            workspace["name"] = name
            workspace["updated"] = now_text()
            return ok(view(workspace, user))

    router.add("GET", "/api/workspaces", list_workspaces)
    router.add("POST", "/api/workspaces", create)
    router.add("PATCH", "/api/workspaces/{workspaceId}", rename)


def member_workspaces(state, user):
    return [w for w in state.collection("workspaces").values() if user["id"] in w["_members"]]


def view(workspace, user):
    return dict(public(workspace), role=workspace["_members"].get(user["id"], ""))


def create_workspace(state, name, slug, owner, personal):
    if state.find("workspaces", slug=slug):
        raise conflict("workspace slug is already taken: " + slug)
    stamp = now_text()
    return state.insert(
        "workspaces",
        {
            "name": name,
            "slug": slug,
            "personal": personal,
            "created": stamp,
            "updated": stamp,
            "_members": {owner["id"]: "OWNER"},
        },
    )
