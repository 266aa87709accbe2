"""Access control: the permission catalogue, capability and decision queries, roles and grants.

Permissions reach a user through grants (to the user or to a team the user is in), through
workspace membership (on that workspace) and through organization membership (on that
organization). A grant at ORGANIZATION scope applies to every resource."""

from . import catalog
from .guards import (
    authenticate,
    integer_field,
    optional_text,
    organization_for,
    string_list,
    text_field,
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

PRINCIPAL_TYPES = ("USER", "TEAM")


def register(router, state):
    def get_catalog(request):
        with state.lock:
            authenticate(state, request)
            return ok(catalog.authorization_catalog())

    def capabilities(request):
        resource_type, resource_id = required_query(request, "resourceType", "resourceId")
        with state.lock:
            user = authenticate(state, request)
            decisions = caller_decisions(state, user, resource_type, resource_id)
            return ok(
                {
                    "resourceType": resource_type,
                    "resourceId": resource_id,
                    "allowedPermissions": sorted(decisions),
                    "decisions": list(decisions.values()),
                }
            )

    def decision(request):
        permission, resource_type, resource_id = required_query(
            request, "permission", "resourceType", "resourceId"
        )
        if permission not in catalog.PERMISSIONS:
            raise bad_request("unknown permission: " + permission)
        with state.lock:
            user = authenticate(state, request)
            decisions = caller_decisions(state, user, resource_type, resource_id)
            return ok(decisions.get(permission) or denied(permission, resource_type, resource_id))

    def list_roles(request, organizationId):
        with state.lock:
            organization_for(state, request, organizationId)
            return ok([public(r) for r in state.find("roles", organizationId=organizationId)])

    def get_role(request, organizationId, roleId):
        with state.lock:
            organization_for(state, request, organizationId)
            return ok(public(role_in(state, organizationId, roleId)))

    def preview(request, organizationId):
        draft = read_role_draft(request.json())
        with state.lock:
            organization_for(state, request, organizationId)
            explicit = draft["permissions"]
            derived = [code for code in catalog.implied_by(explicit) if code not in explicit]
            return ok(
                {
                    "explicitPermissions": explicit,
                    "derivedPermissions": derived,
                    "assignableScopeTypes": draft["assignableScopeTypes"],
                }
            )

    def create_role(request, organizationId):
        draft = read_role_draft(request.json(), name_required=True)
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            unique_role_name(state, organizationId, draft["name"], None)
            role = state.insert(
                "roles",
                {
                    "organizationId": organizationId,
                    "systemCode": "",
                    "name": draft["name"],
                    "description": draft["description"],
                    "kind": "CUSTOM",
                    "version": 1,
                    "permissions": draft["permissions"],
                    "assignableScopeTypes": draft["assignableScopeTypes"],
                    "archived": False,
                    "_organizationId": organizationId,
                },
            )
            return created(public(role))

    def update_role(request, organizationId, roleId):
        draft = read_role_draft(request.json(), name_required=True)
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            role = changeable_role(state, organizationId, roleId)
            expected = draft["expectedVersion"]
            if expected is not None and expected != role["version"]:
                raise conflict("the role was changed by someone else")
            unique_role_name(state, organizationId, draft["name"], role["id"])
            role.update(
                name=draft["name"],
                description=draft["description"],
                permissions=draft["permissions"],
                assignableScopeTypes=draft["assignableScopeTypes"],
                version=role["version"] + 1,
            )
            return ok(public(role))

    def duplicate_role(request, organizationId, roleId):
        body = request.json()
        name = text_field(body, "name")
        description = text_field(body, "description", allow_empty=True)
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            source = role_in(state, organizationId, roleId)
            unique_role_name(state, organizationId, name, None)
            fields = {key: value for key, value in source.items() if key != "id"}
            fields.update(
                systemCode="",
                name=name,
                description=description,
                kind="CUSTOM",
                version=1,
                archived=False,
            )
            role = state.insert("roles", fields)
            return created(public(role))

    def delete_role(request, organizationId, roleId):
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            role = changeable_role(state, organizationId, roleId)
            role["archived"] = True
            return no_content()

    def list_grants(request, organizationId):
        scope_type = request.query_value("scopeType")
        scope_id = request.query_value("scopeId")
        with state.lock:
            organization_for(state, request, organizationId)
            grants = state.find("grants", organizationId=organizationId)
            if scope_type is not None or scope_id is not None:
                scope = (scope_type, scope_id)
                grants = [g for g in grants if (g["scopeType"], g["scopeId"]) == scope]
            return ok([public(g) for g in grants])

    def create_grant(request, organizationId):
        draft = read_grant_draft(request.json())
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            check_grant(state, organizationId, draft)
            grant = state.insert(
                "grants",
                dict(
                    draft,
                    organizationId=organizationId,
                    grantedBy=request.user["id"],
                    created=now_text(),
                    revokedAt=None,
                    revokedBy=None,
                    revision=1,
                    _organizationId=organizationId,
                ),
            )
            return created(public(grant))

    def update_grant(request, organizationId, grantId):
        draft = read_grant_draft(request.json())
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            grant = active_grant(state, organizationId, grantId)
            expected = draft["expectedRevision"]
            if expected is not None and expected != grant["revision"]:
                raise ServiceError(412, "the grant was changed by someone else")
            check_grant(state, organizationId, draft)
            grant.update(draft, revision=grant["revision"] + 1)
            return ok(public(grant))

    def revoke_grant(request, organizationId, grantId):
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            grant = active_grant(state, organizationId, grantId)
            grant.update(
                revokedAt=now_text(), revokedBy=request.user["id"], revision=grant["revision"] + 1
            )
            return no_content()

    def effective(request, organizationId):
        principal_type, principal_id, resource_type, resource_id = required_query(
            request, "principalType", "principalId", "resourceType", "resourceId"
        )
        with state.lock:
            organization_for(state, request, organizationId)
            principals = principals_of(state, principal_type, principal_id, organizationId)
            decisions = grant_decisions(
                state, principals, resource_type, resource_id, organizationId
            )
            return ok(
                {
                    "principalType": principal_type,
                    "principalId": principal_id,
                    "resourceType": resource_type,
                    "resourceId": resource_id,
                    "permissions": list(decisions.values()),
                }
            )

    def search_principals(request, organizationId):
        query = (request.query_value("query") or "").lower()
        with state.lock:
            organization = organization_for(state, request, organizationId)
            found = []
            for user_id in organization["_members"]:
                user = state.get("users", user_id) or {}
                texts = (user.get("name", ""), user.get("email", ""), user.get("handle", ""))
                if any(query in text.lower() for text in texts):
                    name, email = user.get("name", ""), user.get("email", "")
                    found.append(principal("USER", user_id, name, email))
            for team in state.find("teams", organizationId=organizationId):
                if query in team["name"].lower() or query in team["slug"].lower():
                    found.append(principal("TEAM", team["id"], team["name"], team["slug"]))
            return ok(found)

    org = "/api/organizations/{organizationId}/authorization"
    router.add("GET", "/api/authorization/catalog", get_catalog)
    router.add("GET", "/api/authorization/capabilities", capabilities)
    router.add("GET", "/api/authorization/decision", decision)
    router.add("GET", org + "/roles", list_roles)
    router.add("POST", org + "/roles", create_role)
    router.add("POST", org + "/roles/preview", preview)
    router.add("GET", org + "/roles/{roleId}", get_role)
    router.add("PUT", org + "/roles/{roleId}", update_role)
    router.add("DELETE", org + "/roles/{roleId}", delete_role)
    router.add("POST", org + "/roles/{roleId}/duplicate", duplicate_role)
    router.add("GET", org + "/grants", list_grants)
    router.add("POST", org + "/grants", create_grant)
    router.add("GET", org + "/grants/effective", effective)
    router.add("GET", org + "/grants/principals", search_principals)
    router.add("PUT", org + "/grants/{grantId}", update_grant)
    router.add("DELETE", org + "/grants/{grantId}", revoke_grant)


def required_query(request, *keys):
    values = []
    for key in keys:
        value = request.query_value(key)
        if value is None:
            raise bad_request(key + " is required")
        values.append(value)
    return values


def principal(kind, principal_id, name, detail):
    return {"principalType": kind, "principalId": principal_id, "name": name, "detail": detail}


def read_role_draft(body, name_required=False):
    name = text_field(body, "name", required=name_required) or ""
    description = text_field(body, "description", required=False, allow_empty=True) or ""
    permissions = string_list(body, "permissions")
    scopes = string_list(body, "assignableScopeTypes")
    if not permissions or not scopes:
        raise bad_request("permissions and assignableScopeTypes must not be empty")
    for code in permissions:
        if code not in catalog.PERMISSIONS:
            raise bad_request("unknown permission: " + code)
    for scope in scopes:
        if scope not in catalog.RESOURCE_TYPES:
            raise bad_request("unknown resource type: " + scope)
    return {
        "name": name,
        "description": description,
        "permissions": permissions,
        "assignableScopeTypes": scopes,
        "expectedVersion": integer_field(body, "expectedVersion", required=False),
    }


def read_grant_draft(body):
    keys = ("principalType", "principalId", "roleId", "scopeType", "scopeId")
    draft = {key: text_field(body, key) for key in keys}
    if draft["principalType"] not in PRINCIPAL_TYPES:
        raise bad_request("principalType must be USER or TEAM")
    if "expiresAt" not in body or "expectedRevision" not in body:
        raise bad_request("expiresAt and expectedRevision are required (null for none)")
    draft["expiresAt"] = optional_text(body, "expiresAt")
    draft["expectedRevision"] = integer_field(body, "expectedRevision", required=False, minimum=0)
    return draft


def role_in(state, organization_id, role_id):
    role = state.get("roles", role_id)
    if role is None or role["organizationId"] != organization_id:
        raise not_found("role not found: " + role_id)
    return role


def changeable_role(state, organization_id, role_id):
    role = role_in(state, organization_id, role_id)
    if role["kind"] == "SYSTEM":
        raise forbidden("system roles cannot be changed")
    if role["archived"]:
        raise conflict("the role is archived")
    return role


def unique_role_name(state, organization_id, name, own_id):
    for role in state.find("roles", organizationId=organization_id, name=name):
        if role["id"] != own_id and not role["archived"]:
            raise conflict("a role with this name already exists: " + name)


def active_grant(state, organization_id, grant_id):
    grant = state.get("grants", grant_id)
    if grant is None or grant["organizationId"] != organization_id:
        raise not_found("grant not found: " + grant_id)
    if grant["revokedAt"] is not None:
        raise conflict("the grant is already revoked")
    return grant


def check_grant(state, organization_id, draft):
    draft.pop("expectedRevision")
    role = role_in(state, organization_id, draft["roleId"])
    if role["archived"]:
        raise conflict("the role is archived")
    if draft["scopeType"] not in role["assignableScopeTypes"]:
        raise bad_request("the role cannot be assigned at " + draft["scopeType"] + " scope")
    if draft["principalType"] == "USER" and state.get("users", draft["principalId"]) is None:
        raise not_found("user not found: " + draft["principalId"])
    if draft["principalType"] == "TEAM":
        team = state.get("teams", draft["principalId"])
        if team is None or team["organizationId"] != organization_id:
            raise not_found("team not found: " + draft["principalId"])


def principals_of(state, principal_type, principal_id, organization_id=None):
    """The principal and, for a user, the teams the user belongs to."""
    principals = [(principal_type, principal_id)]
    if principal_type == "USER":
        for team in state.collection("teams").values():
            if organization_id not in (None, team["organizationId"]):
                continue
            if any(m["userId"] == principal_id for m in team.get("_members", [])):
                principals.append(("TEAM", team["id"]))
    return principals


def decision_record(code, resource_type, resource_id, path, reason, grant=None, role_id=""):
    grant = grant or {}
    return {
        "allowed": True,
        "permission": code,
        "resourceType": resource_type,
        "resourceId": resource_id,
        "grantId": grant.get("id", ""),
        "roleId": grant.get("roleId", role_id),
        "grantedScopeType": grant.get("scopeType", resource_type),
        "grantedScopeId": grant.get("scopeId", resource_id),
        "implicationPath": path,
        "reason": reason,
    }


def denied(code, resource_type, resource_id):
    return dict(
        decision_record(code, resource_type, resource_id, [], "no grant allows this permission"),
        allowed=False,
        grantedScopeType="",
        grantedScopeId="",
    )


def grant_decisions(state, principals, resource_type, resource_id, organization_id=None):
    decisions = {}
    now = now_text()
    for grant in state.collection("grants").values():
        if organization_id not in (None, grant["organizationId"]):
            continue
        if grant["revokedAt"] is not None or (grant.get("expiresAt") and grant["expiresAt"] <= now):
            continue
        if (grant["principalType"], grant["principalId"]) not in principals:
            continue
        scope = (grant["scopeType"], grant["scopeId"])
        if scope != (resource_type, resource_id) and grant["scopeType"] != "ORGANIZATION":
            continue
        role = state.get("roles", grant["roleId"]) or {"permissions": [], "name": ""}
        for code, path in catalog.implied_by(role["permissions"]).items():
            reason = "granted by role %s at %s:%s" % (role["name"], *scope)
            decisions.setdefault(
                code, decision_record(code, resource_type, resource_id, path, reason, grant)
            )
    return decisions


def caller_decisions(state, user, resource_type, resource_id):
    """What the calling user may do on one resource: code -> decision."""
    principals = principals_of(state, "USER", user["id"])
    decisions = grant_decisions(state, principals, resource_type, resource_id)
    membership = []
    if resource_type == "WORKSPACE":
        workspace = state.get("workspaces", resource_id) or {"_members": {}}
        role = workspace["_members"].get(user["id"])
        if role:
            permissions = catalog.WORKSPACE_ROLE_PERMISSIONS.get(role, [])
            membership = [("workspace " + role, "workspace:" + role, permissions)]
    if resource_type == "ORGANIZATION":
        organization = state.get("organizations", resource_id) or {"_members": {}}
        role = organization["_members"].get(user["id"])
        if role:
            code = "ORG_OWNER" if role in ("OWNER", "ADMIN") else "ORG_MEMBER"
            membership = [("organization " + role, code, catalog.SYSTEM_ROLES[code][1])]
    for reason, role_id, permissions in membership:
        for code, path in catalog.implied_by(permissions).items():
            record = decision_record(
                code, resource_type, resource_id, path, reason, role_id=role_id
            )
            decisions.setdefault(code, record)
    return decisions
