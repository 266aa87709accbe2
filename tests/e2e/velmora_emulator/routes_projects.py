"""Projects with their hosted git repository, the action catalogue and container registries."""

from .guards import (
    authenticate,
    flag_field,
    integer_field,
    optional_text,
    require_workspace,
    slug_of,
    string_list,
    text_field,
    workspace_record,
)
from .router import bad_request, conflict, created, no_content, not_found, ok
from .state import new_id, new_token, now_text, public

DEFAULT_QUOTA_BYTES = 10 * 1024**3
VISIBILITIES = ("PRIVATE", "PUBLIC")
QUOTA_POLICIES = ("DELETE_OLDER_IMAGES", "BLOCK")
TOKEN_PERMISSIONS = ("PULL", "PUSH")


def register(router, state):
    def list_projects(request):
        with state.lock:
            workspace = require_workspace(state, request)
            return ok([public(p) for p in state.in_workspace("projects", workspace["id"])])

    def get_project(request, projectId):
        with state.lock:
            return ok(public(workspace_record(state, "projects", request, projectId, "project")))

    def create_project(request):
        body = request.json()
        name = text_field(body, "name")
        git = flag_field(body, "gitRepositoryEnabled")
        with state.lock:
            workspace = require_workspace(state, request)
            if state.find("projects", _workspaceId=workspace["id"], name=name):
                raise conflict("a project with this name already exists: " + name)
            stamp = now_text()
            project = state.insert(
                "projects",
                {
                    "name": name,
                    "description": "",
                    "repositoryId": None,
                    "gitRepositoryUrl": None,
                    "gitRepositoryStatus": None,
                    "gitRepositoryEnabled": False,
                    "gitRepositoryInitialized": False,
                    "prValidationPipelineId": None,
                    "requirePullRequest": False,
                    "requireOrvikFindingsResolved": False,
                    "created": stamp,
                    "updated": stamp,
                    "_workspaceId": workspace["id"],
                    "_files": {},
                },
            )
            if git:
                enable_repository(project, workspace)
            return created(public(project))

    def update_project(request, projectId):
        body = request.json()
        changes = {}
        for key in ("name", "description", "prValidationPipelineId"):
            if key in body:
                changes[key] = text_field(body, key, allow_empty=True)
        for key in ("requirePullRequest", "requireOrvikFindingsResolved"):
            if key in body:
                changes[key] = flag_field(body, key)
        if changes.get("name") == "":
            raise bad_request("name cannot be empty")
        with state.lock:
            project = workspace_record(state, "projects", request, projectId, "project")
            pipeline_id = changes.get("prValidationPipelineId")
            if pipeline_id == "":
                changes["prValidationPipelineId"] = None
            elif pipeline_id is not None:
                workspace_record(state, "pipelines", request, pipeline_id, "pipeline")
            project.update(changes)
            project["updated"] = now_text()
            return ok(public(project))

    def delete_project(request, projectId):
        with state.lock:
            project = workspace_record(state, "projects", request, projectId, "project")
            for pipeline in state.find("pipelines", projectId=project["id"]):
                state.remove("pipelines", pipeline["id"])
            for registry in state.find("registries", projectId=project["id"]):
                state.remove("registries", registry["id"])
            state.remove("projects", project["id"])
            return no_content()

    def enable_git(request, projectId):
        with state.lock:
            project = workspace_record(state, "projects", request, projectId, "project")
            if project.get("gitRepositoryEnabled"):
                raise conflict("the git repository is already enabled")
            enable_repository(project, request.workspace)
            return ok(public(project))

    def repository_tree(request, projectId):
        path = request.query_value("path")
        if path is None:
            raise bad_request("path is required")
        with state.lock:
            project = workspace_record(state, "projects", request, projectId, "project")
            if not project.get("gitRepositoryEnabled"):
                raise not_found("project has no git repository")
            return ok({"path": path, "entries": tree_entries(project.get("_files", {}), path)})

    def list_actions(request):
        with state.lock:
            authenticate(state, request)
            return ok([public(a) for a in state.collection("actions").values()])

    def get_registry(request, projectId):
        with state.lock:
            return ok(registry_view(registry_of(state, request, projectId)))

    def enable_registry(request, projectId):
        request.json()
        with state.lock:
            project = workspace_record(state, "projects", request, projectId, "project")
            if state.find("registries", projectId=projectId):
                raise conflict("the registry is already enabled")
            stamp = now_text()
            owner = request.user["handle"]
            registry = state.insert(
                "registries",
                {
                    "projectId": projectId,
                    "ownerHandle": owner,
                    "projectSlug": slug_of(project["name"]),
                    "repository": "registry.velmora.test/%s/%s" % (owner, slug_of(project["name"])),
                    "visibility": "PRIVATE",
                    "status": "ACTIVE",
                    "quotaBytes": DEFAULT_QUOTA_BYTES,
                    "quotaExceededPolicy": "BLOCK",
                    "created": stamp,
                    "updated": stamp,
                    "_workspaceId": request.workspace["id"],
                    "_images": [],
                },
            )
            return created(registry_view(registry))

    def update_registry(request, projectId):
        body = request.json()
        changes = {}
        if "visibility" in body:
            changes["visibility"] = choice(body, "visibility", VISIBILITIES)
        if "quotaExceededPolicy" in body:
            changes["quotaExceededPolicy"] = choice(body, "quotaExceededPolicy", QUOTA_POLICIES)
        if "quotaBytes" in body:
            changes["quotaBytes"] = integer_field(body, "quotaBytes", minimum=1)
        if not changes:
            raise bad_request("a registry update must change at least one setting")
        with state.lock:
            registry = registry_of(state, request, projectId)
            registry.update(changes)
            registry["updated"] = now_text()
            return ok(registry_view(registry))

    def cleanup_registry(request, projectId):
        body = request.json()
        keep = integer_field(body, "keep", minimum=1)
        dry_run = flag_field(body, "dryRun")
        with state.lock:
            registry = registry_of(state, request, projectId)
            return ok(cleanup(registry, keep, dry_run))

    def list_registry_repositories(request, projectId):
        with state.lock:
            registry = registry_of(state, request, projectId)
            return ok(registry_repositories(registry["_images"]))

    def disable_registry(request, projectId):
        with state.lock:
            registry = registry_of(state, request, projectId)
            state.remove("registries", registry["id"])
            return no_content()

    def list_tokens(request, projectId):
        with state.lock:
            workspace_record(state, "projects", request, projectId, "project")
            return ok([public(t) for t in state.find("registryTokens", _projectId=projectId)])

    def create_token(request, projectId):
        body = request.json()
        name = text_field(body, "name")
        permissions = string_list(body, "permissions")
        if not permissions or any(p not in TOKEN_PERMISSIONS for p in permissions):
            raise bad_request("permissions must be a non-empty list of PULL and PUSH")
        if "expiresAt" not in body:
            raise bad_request("expiresAt is required (null for no expiry)")
        expires_at = optional_text(body, "expiresAt")
        with state.lock:
            registry_of(state, request, projectId)
            secret = new_token()
            token = state.insert(
                "registryTokens",
                {
                    "name": name,
                    "prefix": secret[:8],
                    "permissions": permissions,
                    "expiresAt": expires_at,
                    "revokedAt": None,
                    "lastUsedAt": None,
                    "created": now_text(),
                    "_projectId": projectId,
                    "_workspaceId": request.workspace["id"],
                    "_secret": secret,
                },
            )
            return created(dict(public(token), secret=secret))

    def revoke_token(request, projectId, tokenId):
        with state.lock:
            workspace_record(state, "projects", request, projectId, "project")
            token = state.get("registryTokens", tokenId)
            if token is None or token["_projectId"] != projectId:
                raise not_found("registry token not found: " + tokenId)
            if token["revokedAt"] is not None:
                raise conflict("the registry token is already revoked")
            token["revokedAt"] = now_text()
            return no_content()

    registry = "/api/v1/projects/{projectId}/registry"
    router.add("GET", "/api/project", list_projects)
    router.add("POST", "/api/project", create_project)
    router.add("GET", "/api/project/{projectId}", get_project)
    router.add("PUT", "/api/project/{projectId}", update_project)
    router.add("DELETE", "/api/project/{projectId}", delete_project)
    router.add("POST", "/api/project/{projectId}/git-repository", enable_git)
    router.add("GET", "/api/project/{projectId}/repository/tree", repository_tree)
    router.add("GET", "/api/actions", list_actions)
    router.add("GET", registry, get_registry)
    router.add("POST", registry, enable_registry)
    router.add("PATCH", registry, update_registry)
    router.add("DELETE", registry, disable_registry)
    router.add("POST", registry + "/cleanup", cleanup_registry)
    router.add("GET", registry + "/repositories", list_registry_repositories)
    router.add("GET", registry + "/tokens", list_tokens)
    router.add("POST", registry + "/tokens", create_token)
    router.add("DELETE", registry + "/tokens/{tokenId}", revoke_token)


def choice(body, key, allowed):
    value = text_field(body, key)
    if value not in allowed:
        raise bad_request(key + " must be one of " + ", ".join(allowed))
    return value


def enable_repository(project, workspace):
    project.update(
        {
            "repositoryId": new_id(),
            "gitRepositoryUrl": "https://git.velmora.test/%s/%s.git"
            % (workspace["slug"], slug_of(project["name"])),
            "gitRepositoryStatus": "READY",
            "gitRepositoryEnabled": True,
            "gitRepositoryInitialized": True,
        }
    )
    project.setdefault("_files", {}).setdefault("README.md", "# " + project["name"] + "\n")


def tree_entries(files, path):
    """The direct children of `path` in a repository whose files are {path: content}."""
    prefix = path.strip("/")
    prefix = prefix + "/" if prefix else ""
    if prefix and not any(name.startswith(prefix) for name in files):
        raise not_found("path not found in repository: " + path)
    entries = {}
    for name, content in sorted(files.items()):
        if not name.startswith(prefix):
            continue
        child, _, rest = name[len(prefix) :].partition("/")
        if rest:
            entries.setdefault(child, {"name": child, "path": prefix + child, "type": "dir"})
        else:
            entries[child] = {
                "name": child,
                "path": prefix + child,
                "type": "file",
                "size": len(content.encode("utf-8")),
            }
    return list(entries.values())


def registry_of(state, request, project_id):
    workspace_record(state, "projects", request, project_id, "project")
    registries = state.find("registries", projectId=project_id)
    if not registries:
        raise not_found("the registry is not enabled for this project")
    return registries[0]


def registry_view(registry):
    usage = sum(image.get("sizeBytes", 0) for image in registry.get("_images", []))
    return dict(public(registry), logicalUsageBytes=usage)


def image_view(image):
    return {key: image.get(key) for key in ("repository", "digest", "tags", "pushedAt")}


def cleanup(registry, keep, dry_run):
    """Keeps the newest `keep` images of each repository; images tagged "latest" are
    protected."""
    images = registry.get("_images", [])
    by_repository = {}
    for image in images:
        by_repository.setdefault(image.get("repository", ""), []).append(image)
    removable, protected = [], 0
    for group in by_repository.values():
        group.sort(key=lambda image: image.get("pushedAt", ""), reverse=True)
        for image in group[keep:]:
            if "latest" in image.get("tags", []):
                protected += 1
            else:
                removable.append(image)
    usage = sum(image.get("sizeBytes", 0) for image in images)
    freed = sum(image.get("sizeBytes", 0) for image in removable)
    if not dry_run:
        registry["_images"] = [image for image in images if image not in removable]
    return {
        "applied": not dry_run,
        "usageBytes": usage,
        "projectedUsageBytes": usage - freed,
        "quotaBytes": registry["quotaBytes"],
        "totalImages": len(images),
        "protectedImages": protected,
        "images": [image_view(image) for image in removable],
    }


def registry_repositories(images):
    repositories = {}
    for image in images:
        name = image.get("repository", "")
        entry = repositories.setdefault(
            name, {"repository": name, "component": name.rsplit("/", 1)[-1], "artifacts": []}
        )
        tags = image.get("tags") or [""]
        entry["artifacts"].append(
            {
                "digest": image.get("digest", ""),
                "tag": tags[0],
                "mediaType": image.get("mediaType", "application/vnd.oci.image.manifest.v1+json"),
                "sizeBytes": image.get("sizeBytes", 0),
                "pushedAt": image.get("pushedAt", ""),
            }
        )
    return list(repositories.values())
