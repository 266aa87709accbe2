"""Variable groups and secret groups. Secret values are stored but never sent back."""

from .guards import require_workspace, text_field, workspace_record
from .router import bad_request, conflict, created, no_content, ok
from .state import new_id, now_text, public


def register(router, state):
    for collection, path, entries_key, label, view, replace in (
        ("variableGroups", "/api/variable-groups", "variables", "variable group",
         variable_group_view, replace_variables),
        ("secretGroups", "/api/secret-groups", "secrets", "secret group",
         secret_group_view, replace_secrets),
    ):
        _register_family(router, state, collection, path, entries_key, label, view, replace)


def _register_family(router, state, collection, path, entries_key, label, view, replace):
    def list_groups(request):
        with state.lock:
            workspace = require_workspace(state, request)
            return ok([view(g) for g in state.in_workspace(collection, workspace["id"])])

    def get_group(request, groupId):
        with state.lock:
            return ok(view(workspace_record(state, collection, request, groupId, label)))

    def create_group(request):
        body = request.json()
        name = text_field(body, "name")
        description = text_field(body, "description", allow_empty=True)
        with state.lock:
            workspace = require_workspace(state, request)
            if state.find(collection, _workspaceId=workspace["id"], name=name):
                raise conflict("a %s with this name already exists: %s" % (label, name))
            stamp = now_text()
            group = state.insert(
                collection,
                {
                    "name": name,
                    "description": description,
                    "ownerId": request.user["id"],
                    "created": stamp,
                    "updated": stamp,
                    "_workspaceId": workspace["id"],
                    "_entries": [],
                },
            )
            return created(view(group))

    def replace_entries(request, groupId):
        body = request.json()
        entries = body.get(entries_key)
        if not isinstance(entries, list) or not all(isinstance(e, dict) for e in entries):
            raise bad_request(entries_key + " must be an array of objects")
        with state.lock:
            group = workspace_record(state, collection, request, groupId, label)
            group["_entries"] = replace(group.get("_entries", []), entries)
            group["updated"] = now_text()
            return ok(view(group))

    def delete_group(request, groupId):
        with state.lock:
            group = workspace_record(state, collection, request, groupId, label)
            state.remove(collection, group["id"])
            key = "variableGroupId" if collection == "variableGroups" else "secretGroupId"
            for pipeline in state.find("pipelines", **{key: group["id"]}):
                pipeline[key] = None
            return no_content()

    router.add("GET", path, list_groups)
    router.add("POST", path, create_group)
    router.add("GET", path + "/{groupId}", get_group)
    router.add("DELETE", path + "/{groupId}", delete_group)
    router.add("PUT", path + "/{groupId}/" + entries_key, replace_entries)


def variable_group_view(group):
    return dict(public(group), variables=[dict(e) for e in group.get("_entries", [])])


def secret_group_view(group):
    secrets = [
        {"id": e["id"], "name": e["name"], "configured": bool(e.get("value"))}
        for e in group.get("_entries", [])
    ]
    return dict(public(group), secrets=secrets)


def _entry_name(entry):
    name = entry.get("name")
    if not isinstance(name, str) or not name:
        raise bad_request("every entry needs a non-empty name")
    return name


def _entry_id(entry, stored):
    entry_id = entry.get("id")
    if entry_id is None:
        return new_id()
    if not isinstance(entry_id, str) or entry_id not in stored:
        raise bad_request("unknown entry id: %s" % (entry_id,))
    return entry_id


def replace_variables(current, entries):
    stored = {e["id"]: e for e in current}
    result = []
    for entry in entries:
        value = entry.get("value")
        if not isinstance(value, str):
            raise bad_request("every variable needs a string value")
        result.append({"id": _entry_id(entry, stored), "name": _entry_name(entry), "value": value})
    return result


def replace_secrets(current, entries):
    """A null value keeps the stored secret of that entry; a new entry needs a value."""
    stored = {e["id"]: e for e in current}
    result = []
    for entry in entries:
        entry_id = _entry_id(entry, stored)
        value = entry.get("value")
        if value is None:
            if entry_id not in stored:
                raise bad_request("a new secret needs a value")
            value = stored[entry_id]["value"]
        elif not isinstance(value, str) or not value:
            raise bad_request("a secret value must be a non-empty string")
        result.append({"id": entry_id, "name": _entry_name(entry), "value": value})
    return result
