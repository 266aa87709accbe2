"""Sign-up, password login, browser login (proof-key exchange) and the current user."""

import base64
import hashlib
import time

from .guards import authenticate, text_field
from .router import ServiceError, bad_request, conflict, created, ok
from .state import new_id, now_text, public


def register(router, state):
    def signup(request):
        body = request.json()
        fields = {key: text_field(body, key) for key in ("name", "email", "handle", "password")}
        with state.lock:
            user = create_user(state, **fields)
            return created(session_body(state, user))

    def login(request):
        body = request.json()
        email = text_field(body, "email")
        password = text_field(body, "password")
        with state.lock:
            user = find_user_by_email(state, email)
            if user is None or user["_password"] != password:
                raise ServiceError(401, "invalid email or password")
            return ok(session_body(state, user))

    def current_user(request):
        with state.lock:
            return ok(public(authenticate(state, request)))

    def browser_login_request(request):
        body = request.json()
        client_state = text_field(body, "state")
        challenge = text_field(body, "codeChallenge")
        if len(challenge) != 43 or not all(c.isalnum() or c in "-_" for c in challenge):
            raise bad_request("codeChallenge must be a base64url SHA-256 digest")
        with state.lock:
            settings = state.browser_login
            login_record = state.insert(
                "browserLogins",
                {
                    "authorizationCode": new_id(),
                    "state": client_state,
                    "status": "pending",
                    "_challenge": challenge,
                    "_startedAt": time.monotonic(),
                    "_expiresInSeconds": settings["expiresInSeconds"],
                    "_userId": None,
                },
            )
            if settings.get("autoApproveEmail"):
                approve(state, login_record, settings["autoApproveEmail"])
            return ok(
                {
                    "authorizationCode": login_record["authorizationCode"],
                    "state": client_state,
                    "expiresInSeconds": settings["expiresInSeconds"],
                    "pollIntervalSeconds": settings["pollIntervalSeconds"],
                }
            )

    def browser_login_token(request):
        body = request.json()
        code = text_field(body, "authorizationCode")
        verifier = text_field(body, "codeVerifier")
        client_state = text_field(body, "state")
        with state.lock:
            login_record = find_browser_login(state, code)
            if login_record is None:
                raise bad_request("invalid authorization code")
            if login_record["state"] != client_state:
                raise bad_request("state does not match the authorization request")
            if s256(verifier) != login_record["_challenge"]:
                raise bad_request("code verifier does not match the code challenge")
            status = login_record["status"]
            if status == "used":
                raise bad_request("authorization code was already used")
            if status == "denied":
                raise ServiceError(403, "browser login was denied")
            if status == "pending":
                elapsed = time.monotonic() - login_record["_startedAt"]
                expired = elapsed >= login_record["_expiresInSeconds"]
                if expired and not state.browser_login.get("pendingAfterExpiry"):
                    raise bad_request("authorization code expired")
                return ok({"status": "pending"})
            login_record["status"] = "used"
            user = state.get("users", login_record["_userId"])
            return ok(dict(session_body(state, user), status="approved"))

    router.add("POST", "/api/v1/user/signup", signup)
    router.add("POST", "/api/v1/user/login", login)
    router.add("GET", "/api/v1/user/me", current_user)
    router.add("POST", "/api/v1/user/cli/login/request", browser_login_request)
    router.add("POST", "/api/v1/user/cli/token", browser_login_token)


def s256(verifier):
    digest = hashlib.sha256(verifier.encode("ascii", "replace")).digest()
    return base64.urlsafe_b64encode(digest).decode("ascii").rstrip("=")


def session_body(state, user):
    return dict(public(user), **{"velmora-token": state.issue_token(user["id"])})


def find_user_by_email(state, email):
    for user in state.collection("users").values():
        if user["email"].lower() == email.lower():
            return user
    return None


def find_browser_login(state, code):
    for login_record in state.collection("browserLogins").values():
        if login_record["authorizationCode"] == code:
            return login_record
    return None


def approve(state, login_record, email, deny=False):
    if deny:
        login_record["status"] = "denied"
        return
    user = find_user_by_email(state, email)
    if user is None:
        raise bad_request("no user with email " + email)
    login_record["status"] = "approved"
    login_record["_userId"] = user["id"]


def create_user(state, name, email, handle, password):
    """A new user with their personal workspace and personal organization."""
    if find_user_by_email(state, email) is not None:
        raise conflict("email is already registered")
    if any(u["handle"].lower() == handle.lower() for u in state.collection("users").values()):
        raise conflict("handle is already taken")
    stamp = now_text()
    user = state.insert(
        "users",
        {"name": name, "email": email, "handle": handle, "created": stamp, "_password": password},
    )
    from . import routes_organizations, routes_workspaces

    personal_name = name + " (personal)"
    workspace_slug = free_slug(state, "workspaces", handle.lower())
    routes_workspaces.create_workspace(state, personal_name, workspace_slug, user, personal=True)
    organization_slug = free_slug(state, "organizations", handle.lower())
    routes_organizations.create_organization(state, personal_name, organization_slug, user, True)
    return user


def free_slug(state, collection, wanted):
    """The wanted slug, or the first of wanted-2, wanted-3, ... that nobody uses yet."""
    slug, number = wanted, 1
    while state.find(collection, slug=slug):
        number += 1
        slug = "%s-%d" % (wanted, number)
    return slug
