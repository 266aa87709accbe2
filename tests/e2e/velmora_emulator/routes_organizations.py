"""Organizations, their teams and team members."""

from . import catalog
from .guards import authenticate, optional_text, organization_for, slug_of, text_field
from .router import conflict, created, no_content, not_found, ok
from .routes_auth import find_user_by_email
from .state import now_text, public


def register(router, state):
    def list_organizations(request):
        with state.lock:
            user = authenticate(state, request)
            organizations = state.collection("organizations").values()
            return ok([view(o, user) for o in organizations if user["id"] in o["_members"]])

    def get_organization(request, organizationId):
        with state.lock:
            organization = organization_for(state, request, organizationId)
            return ok(view(organization, request.user))

    def create(request):
        body = request.json()
        name = text_field(body, "name")
        slug = optional_text(body, "slug")
        with state.lock:
            user = authenticate(state, request)
            organization = create_organization(state, name, slug or slug_of(name), user, False)
            return created(view(organization, user))

    def rename(request, organizationId):
        name = text_field(request.json(), "name")
        with state.lock:
            organization = organization_for(state, request, organizationId, manage=True)
            organization["name"] = name
            organization["updated"] = now_text()
            return ok(view(organization, request.user))

    def list_teams(request, organizationId):
        with state.lock:
            organization_for(state, request, organizationId)
            return ok([team_view(t) for t in state.find("teams", organizationId=organizationId)])

    def get_team(request, organizationId, teamId):
        with state.lock:
            organization_for(state, request, organizationId)
            return ok(team_view(team_in(state, organizationId, teamId)))

    def create_team(request, organizationId):
        body = request.json()
        name = text_field(body, "name")
        slug = optional_text(body, "slug") or slug_of(name)
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            if state.find("teams", organizationId=organizationId, slug=slug):
                raise conflict("team slug is already taken: " + slug)
            stamp = now_text()
            team = state.insert(
                "teams",
                {
                    "organizationId": organizationId,
                    "name": name,
                    "slug": slug,
                    "created": stamp,
                    "updated": stamp,
                    "_organizationId": organizationId,
                    "_members": [],
                },
            )
            return created(team_view(team))

    def rename_team(request, organizationId, teamId):
        name = text_field(request.json(), "name")
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            team = team_in(state, organizationId, teamId)
            team["name"] = name
            team["updated"] = now_text()
            return ok(team_view(team))

    def list_members(request, organizationId, teamId):
        with state.lock:
            organization_for(state, request, organizationId)
            team = team_in(state, organizationId, teamId)
            return ok([member_view(state, m) for m in team["_members"]])

    def add_member(request, organizationId, teamId):
        email = text_field(request.json(), "email")
        with state.lock:
            organization = organization_for(state, request, organizationId, manage=True)
            team = team_in(state, organizationId, teamId)
            user = find_user_by_email(state, email)
            if user is None:
                raise not_found("user not found: " + email)
            if any(m["userId"] == user["id"] for m in team["_members"]):
                raise conflict("user is already a member of this team")
            member = {"userId": user["id"], "joinedAt": now_text()}
            team["_members"].append(member)
            organization["_members"].setdefault(user["id"], "MEMBER")
            return created(member_view(state, member))

    def remove_member(request, organizationId, teamId, userId):
        with state.lock:
            organization_for(state, request, organizationId, manage=True)
            team = team_in(state, organizationId, teamId)
            remaining = [m for m in team["_members"] if m["userId"] != userId]
            if len(remaining) == len(team["_members"]):
                raise not_found("team member not found: " + userId)
            team["_members"] = remaining
            return no_content()

    base = "/api/organizations/{organizationId}"
    router.add("GET", "/api/organizations", list_organizations)
    router.add("POST", "/api/organizations", create)
    router.add("GET", base, get_organization)
    router.add("PATCH", base, rename)
    router.add("GET", base + "/teams", list_teams)
    router.add("POST", base + "/teams", create_team)
    router.add("GET", base + "/teams/{teamId}", get_team)
    router.add("PUT", base + "/teams/{teamId}", rename_team)
    router.add("GET", base + "/teams/{teamId}/members", list_members)
    router.add("POST", base + "/teams/{teamId}/members", add_member)
    router.add("DELETE", base + "/teams/{teamId}/members/{userId}", remove_member)


def view(organization, user):
    return dict(public(organization), role=organization["_members"].get(user["id"], ""))


def team_view(team):
    return dict(public(team), memberCount=len(team["_members"]))


def member_view(state, member):
    user = state.get("users", member["userId"]) or {}
    return {
        "userId": member["userId"],
        "name": user.get("name", ""),
        "email": user.get("email", ""),
        "handle": user.get("handle", ""),
        "joinedAt": member["joinedAt"],
    }


def team_in(state, organization_id, team_id):
    team = state.get("teams", team_id)
    if team is None or team["organizationId"] != organization_id:
        raise not_found("team not found: " + team_id)
    return team


def create_organization(state, name, slug, owner, personal):
    """A new organization owned by `owner`, with the system roles every organization has."""
    if state.find("organizations", slug=slug):
        raise conflict("organization slug is already taken: " + slug)
    stamp = now_text()
    organization = state.insert(
        "organizations",
        {
            "name": name,
            "slug": slug,
            "personal": personal,
            "created": stamp,
            "updated": stamp,
            "_members": {owner["id"]: "OWNER"},
        },
    )
    for code, (role_name, permissions, scopes) in catalog.SYSTEM_ROLES.items():
        state.insert(
            "roles",
            {
                "organizationId": organization["id"],
                "systemCode": code,
                "name": role_name,
                "description": "System role " + role_name,
                "kind": "SYSTEM",
                "version": 1,
                "permissions": list(permissions),
                "assignableScopeTypes": list(scopes),
                "archived": False,
                "_organizationId": organization["id"],
            },
        )
    return organization
