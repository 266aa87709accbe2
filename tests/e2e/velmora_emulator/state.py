"""The emulator's in-memory data: resource collections, settings, faults and the request log.

Records are stored in the shape the service sends them. Keys starting with "_" are the
service's own bookkeeping (scope, members, stored secrets) and never leave it in a reply."""

import copy
import datetime
import secrets
import threading
import uuid

from . import catalog

# Collections and the scope every record of them lives in.
WORKSPACE_SCOPED = (
    "projects",
    "pipelines",
    "pullRequests",
    "variableGroups",
    "secretGroups",
    "agents",
    "enrollmentTokens",
    "targets",
    "executions",
    "registries",
    "registryTokens",
)
ORGANIZATION_SCOPED = ("teams", "roles", "grants")
GLOBAL = ("users", "workspaces", "organizations", "actions", "browserLogins")
COLLECTIONS = WORKSPACE_SCOPED + ORGANIZATION_SCOPED + GLOBAL


def now_text():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def new_id():
    return str(uuid.uuid4())


def new_token():
    return "vlm_" + secrets.token_urlsafe(32)


def public(record):
    """A deep copy of a record without the service's private keys."""
    return {key: copy.deepcopy(value) for key, value in record.items() if not key.startswith("_")}


DEFAULT_BROWSER_LOGIN = {
    "expiresInSeconds": 300,
    "pollIntervalSeconds": 1,
    "autoApproveEmail": None,
    "pendingAfterExpiry": False,
}


class State:
    def __init__(self):
        self.lock = threading.RLock()
        # What POST /outage calls with its seconds: each server's outage (set by the program
        # that runs the servers; kept across resets).
        self.outage_hooks = []
        self.reset()

    def reset(self):
        with self.lock:
            self.collections = {name: {} for name in COLLECTIONS}
            self.tokens = {}
            self.release = None
            self.browser_login = dict(DEFAULT_BROWSER_LOGIN)
            # pipeline -> timeline of a new run (see routes_runs); None: runs move on per fetch
            self.run_timeline = None
            self.faults = []
            self.requests = []
            self.connections = 0
            self.sequence = 0
            for action in catalog.default_actions():
                self.insert("actions", action, key=action["code"])

    def next_number(self):
        self.sequence += 1
        return self.sequence

    def collection(self, name):
        if name not in self.collections:
            raise KeyError(name)
        return self.collections[name]

    def insert(self, name, record, key=None):
        record = copy.deepcopy(record)
        if key is None:
            record.setdefault("id", new_id())
            key = record["id"]
        self.collection(name)[key] = record
        return record

    def get(self, name, key):
        return self.collection(name).get(key)

    def remove(self, name, key):
        return self.collection(name).pop(key, None)

    def find(self, collection, /, **fields):
        return [
            record
            for record in self.collection(collection).values()
            if all(record.get(key) == value for key, value in fields.items())
        ]

    def in_workspace(self, name, workspace_id):
        return self.find(name, _workspaceId=workspace_id)

    def issue_token(self, user_id):
        token = new_token()
        self.tokens[token] = user_id
        return token

    def user_for_token(self, token):
        user_id = self.tokens.get(token)
        return self.get("users", user_id) if user_id else None
