"""The checks the service makes before a route runs: who is calling, and in which workspace."""

from .router import ServiceError, bad_request, forbidden, not_found

WORKSPACE_HEADER = "velmora-workspace-id"


def authenticate(state, request):
    """The calling user. Both token headers are accepted; when both are sent they must agree."""
    bearer = None
    authorization = request.header("Authorization")
    if authorization is not None:
        scheme, _, value = authorization.partition(" ")
        if scheme != "Bearer" or not value:
            raise ServiceError(401, "Authorization must use the Bearer scheme")
        bearer = value
    plain = request.header("velmora-token")
    if bearer is not None and plain is not None and bearer != plain:
        raise ServiceError(401, "conflicting access tokens")
    token = bearer if bearer is not None else plain
    if token is None:
        raise ServiceError(401, "authentication required")
    user = state.user_for_token(token)
    if user is None:
        raise ServiceError(401, "invalid or expired access token")
    request.user = user
    request.token = token
    return user


def require_workspace(state, request):
    """The workspace named by the workspace header, which the caller must belong to."""
    user = authenticate(state, request)
    workspace_id = request.header(WORKSPACE_HEADER)
    if workspace_id is None or workspace_id == "":
        raise bad_request("velmora-workspace-id header is required")
    workspace = state.get("workspaces", workspace_id)
    if workspace is None:
        raise not_found("workspace not found: " + workspace_id)
    if user["id"] not in workspace.get("_members", {}):
        raise forbidden("you are not a member of this workspace")
    request.workspace = workspace
    return workspace


def workspace_role(workspace, user):
    return workspace.get("_members", {}).get(user["id"])


def require_workspace_admin(state, request):
    workspace = require_workspace(state, request)
    if workspace_role(workspace, request.user) not in ("OWNER", "ADMIN"):
        raise forbidden()
    return workspace


def workspace_record(state, name, request, record_id, label):
    """A record of a workspace-scoped collection, as the caller's workspace sees it."""
    workspace = require_workspace(state, request)
    record = state.get(name, record_id)
    if record is None or record.get("_workspaceId") != workspace["id"]:
        raise not_found(label + " not found: " + record_id)
    return record


def organization_for(state, request, organization_id, manage=False):
    """An organization the caller belongs to (404 otherwise, so that others' organizations stay
    invisible); with manage, the caller must also be an owner or admin of it."""
    user = authenticate(state, request)
    organization = state.get("organizations", organization_id)
    if organization is None or user["id"] not in organization.get("_members", {}):
        raise not_found("organization not found: " + organization_id)
    if manage and organization["_members"][user["id"]] not in ("OWNER", "ADMIN"):
        raise forbidden()
    return organization


def text_field(body, key, required=True, allow_empty=False):
    """A string member of a request body; the service answers 400 for anything else."""
    value = body.get(key)
    if value is None:
        if required:
            raise bad_request(key + " is required")
        return None
    if not isinstance(value, str):
        raise bad_request(key + " must be a string")
    if not allow_empty and value == "" and required:
        raise bad_request(key + " is required")
    return value


def optional_text(body, key):
    """A string or null member; absent and null both mean none."""
    value = body.get(key)
    if value is not None and not isinstance(value, str):
        raise bad_request(key + " must be a string or null")
    return value


def flag_field(body, key, required=True):
    value = body.get(key)
    if value is None and not required:
        return None
    if not isinstance(value, bool):
        raise bad_request(key + " must be a boolean")
    return value


def integer_field(body, key, required=True, minimum=None):
    value = body.get(key)
    if value is None and not required:
        return None
    if isinstance(value, bool) or not isinstance(value, int):
        raise bad_request(key + " must be an integer")
    if minimum is not None and value < minimum:
        raise bad_request(key + " must be at least " + str(minimum))
    return value


def string_list(body, key):
    value = body.get(key)
    if not isinstance(value, list) or not all(isinstance(item, str) for item in value):
        raise bad_request(key + " must be an array of strings")
    return value


def slug_of(name):
    slug = "".join(c.lower() if c.isalnum() else "-" for c in name).strip("-")
    while "--" in slug:
        slug = slug.replace("--", "-")
    return slug or "item"
