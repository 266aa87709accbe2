"""Fixed service data: the action catalogue, the permission catalogue and the system roles."""

RESOURCE_TYPES = ["ORGANIZATION", "WORKSPACE", "PROJECT", "PIPELINE", "TEAM"]

# code -> (subject type, codes it implies)
PERMISSIONS = {
    "organization.read": ("ORGANIZATION", []),
    "organization.manage": ("ORGANIZATION", ["organization.read", "team.manage", "role.manage"]),
    "team.read": ("TEAM", []),
    "team.manage": ("TEAM", ["team.read"]),
    "role.manage": ("ORGANIZATION", ["organization.read"]),
    "workspace.read": ("WORKSPACE", []),
    "workspace.manage": ("WORKSPACE", ["workspace.read", "project.write"]),
    "project.read": ("PROJECT", []),
    "project.write": ("PROJECT", ["project.read"]),
    "project.delete": ("PROJECT", ["project.write"]),
    "pipeline.read": ("PIPELINE", []),
    "pipeline.run": ("PIPELINE", ["pipeline.read"]),
    "pipeline.write": ("PIPELINE", ["pipeline.run"]),
    "audit.internal": ("ORGANIZATION", []),
}

INTERNAL_PERMISSIONS = {"audit.internal"}


def authorization_catalog():
    return {
        "version": 1,
        "resourceTypes": list(RESOURCE_TYPES),
        "permissions": [
            {
                "code": code,
                "subjectType": subject,
                "evaluationType": "DIRECT" if not implied else "IMPLYING",
                "internal": code in INTERNAL_PERMISSIONS,
                "evaluatedOnParent": subject in ("PROJECT", "PIPELINE"),
            }
            for code, (subject, implied) in PERMISSIONS.items()
        ],
    }


def implied_by(codes):
    """Every permission the given codes grant, with the chain that led to each one:
    code -> list of codes from the explicit one down to it."""
    paths = {}
    pending = [(code, [code]) for code in codes]
    while pending:
        code, path = pending.pop(0)
        if code in paths or code not in PERMISSIONS:
            continue
        paths[code] = path
        for child in PERMISSIONS[code][1]:
            pending.append((child, path + [child]))
    return paths


# systemCode -> (name, permissions, scope types)
SYSTEM_ROLES = {
    "ORG_OWNER": (
        "Owner",
        ["organization.manage", "workspace.manage", "project.delete", "pipeline.write"],
        list(RESOURCE_TYPES),
    ),
    "ORG_MEMBER": ("Member", ["organization.read", "team.read"], ["ORGANIZATION", "TEAM"]),
    "PROJECT_VIEWER": ("Viewer", ["project.read", "pipeline.read"], ["PROJECT", "PIPELINE"]),
}

# Workspace membership roles and what they allow on the workspace itself.
WORKSPACE_ROLE_PERMISSIONS = {
    "OWNER": ["workspace.manage", "project.delete", "pipeline.write"],
    "ADMIN": ["workspace.manage", "pipeline.write"],
    "MEMBER": ["workspace.read", "project.read", "pipeline.run"],
}


def default_actions():
    return [
        {
            "code": "shell",
            "displayName": "Shell script",
            "description": "Runs a shell script on the runner",
            "icon": "terminal",
            "category": "build",
            "formId": "shell-form",
            "outputs": [{"name": "exitCode", "type": "number", "description": "exit status"}],
        },
        {
            "code": "docker-build",
            "displayName": "Docker build",
            "description": "Builds and pushes a container image",
            "icon": "docker",
            "category": "build",
            "formId": "docker-build-form",
            "outputs": [
                {"name": "image", "type": "string", "description": "pushed image reference"},
                {"name": "digest", "type": "string", "description": "image digest"},
            ],
        },
        {
            "code": "deploy-compose",
            "displayName": "Deploy with Compose",
            "description": "Deploys a compose file to a deployment target",
            "icon": "rocket",
            "category": "deploy",
            "formId": "deploy-compose-form",
            "outputs": [],
        },
    ]
