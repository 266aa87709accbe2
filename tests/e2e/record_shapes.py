"""The JSON shapes of the service's reply records, as velm's decoders read them.

Kinds: "text" (a string), "optional" (string or null), "int" (an integer), "number" (any JSON
number), "flag" (a boolean), "texts" (array of strings), "object", or a record name in a list
("[Name]") or alone. `shape_errors` reports where a reply departs from its record."""

RECORDS = {
    "User": {"id": "text", "name": "text", "email": "text", "handle": "text"},
    "AuthSession": {"id": "text", "name": "text", "email": "text", "handle": "text",
                    "velmora-token": "text"},
    "BrowserLoginChallenge": {"authorizationCode": "text", "state": "text",
                              "expiresInSeconds": "int", "pollIntervalSeconds": "int"},
    "Workspace": {"id": "text", "name": "text", "slug": "text", "personal": "flag", "role": "text"},
    "Organization": {"id": "text", "name": "text", "slug": "text", "personal": "flag",
                     "role": "text", "created": "text", "updated": "text"},
    "Team": {"id": "text", "organizationId": "text", "name": "text", "slug": "text",
             "memberCount": "int", "created": "text", "updated": "text"},
    "TeamMember": {"userId": "text", "name": "text", "email": "text", "handle": "text",
                   "joinedAt": "text"},
    "AuthorizationCatalog": {"version": "int", "resourceTypes": "texts",
                             "permissions": "[PermissionDefinition]"},
    "PermissionDefinition": {"code": "text", "subjectType": "text", "evaluationType": "text",
                             "internal": "flag", "evaluatedOnParent": "flag"},
    "Capabilities": {"resourceType": "text", "resourceId": "text", "allowedPermissions": "texts",
                     "decisions": "[AuthorizationDecision]"},
    "AuthorizationDecision": {"allowed": "flag", "permission": "text", "resourceType": "text",
                              "resourceId": "text", "grantId": "text", "roleId": "text",
                              "grantedScopeType": "text", "grantedScopeId": "text",
                              "implicationPath": "texts", "reason": "text"},
    "EffectivePermissions": {"principalType": "text", "principalId": "text",
                             "resourceType": "text", "resourceId": "text",
                             "permissions": "[AuthorizationDecision]"},
    "Role": {"id": "text", "organizationId": "text", "systemCode": "text", "name": "text",
             "description": "text", "kind": "text", "version": "int", "permissions": "texts",
             "assignableScopeTypes": "texts", "archived": "flag"},
    "RolePreview": {"explicitPermissions": "texts", "derivedPermissions": "texts",
                    "assignableScopeTypes": "texts"},
    "Grant": {"id": "text", "organizationId": "text", "principalType": "text",
              "principalId": "text", "roleId": "text", "scopeType": "text", "scopeId": "text",
              "grantedBy": "text", "created": "text", "expiresAt": "optional",
              "revokedAt": "optional", "revokedBy": "optional", "revision": "int"},
    "Principal": {"principalType": "text", "principalId": "text", "name": "text",
                  "detail": "text"},
    "Project": {"id": "text", "name": "text", "repositoryId": "optional",
                "gitRepositoryUrl": "optional", "gitRepositoryStatus": "optional",
                "gitRepositoryEnabled": "flag", "gitRepositoryInitialized": "flag"},
    "RepositoryTree": {"entries": "[RepositoryTreeEntry]"},
    "RepositoryTreeEntry": {"name": "text", "path": "text", "type": "text"},
    "Action": {"code": "text", "displayName": "text", "description": "text", "icon": "text",
               "category": "text", "formId": "text", "outputs": "[ActionOutput]"},
    "ActionOutput": {"name": "text", "type": "text", "description": "text"},
    "Registry": {"id": "text", "projectId": "text", "ownerHandle": "text", "projectSlug": "text",
                 "repository": "text", "visibility": "text", "status": "text",
                 "quotaBytes": "int", "logicalUsageBytes": "int",
                 "quotaExceededPolicy": "text", "created": "text", "updated": "text"},
    "RegistryCleanupResult": {"applied": "flag", "usageBytes": "int",
                              "projectedUsageBytes": "int", "quotaBytes": "int",
                              "totalImages": "int", "protectedImages": "int",
                              "images": "[RegistryImage]"},
    "RegistryImage": {"repository": "text", "digest": "text", "tags": "texts",
                      "pushedAt": "text"},
    "RegistryRepository": {"repository": "text", "component": "text",
                           "artifacts": "[RegistryArtifact]"},
    "RegistryArtifact": {"digest": "text", "tag": "text", "mediaType": "text",
                         "sizeBytes": "int", "pushedAt": "text"},
    "RegistryToken": {"id": "text", "name": "text", "prefix": "text", "permissions": "texts",
                      "expiresAt": "optional", "revokedAt": "optional",
                      "lastUsedAt": "optional", "created": "text"},
    "Pipeline": {"id": "text", "name": "text", "projectId": "text", "projectName": "text",
                 "lastStatus": "text", "secretGroupId": "optional",
                 "variableGroupId": "optional", "continueOnError": "flag"},
    "SourceValidation": {"valid": "flag", "diagnostics": "[Diagnostic]"},
    "Diagnostic": {"code": "text", "message": "text", "startLine": "int", "startColumn": "int"},
    "PipelineEditorState": {"revision": "int", "source": "EditorSource",
                            "commitSha": "optional", "dirty": "flag",
                            "diagnostics": "[Diagnostic]"},
    "EditorSource": {"validSource": "text", "draftSource": "optional", "status": "text"},
    "PullRequest": {"id": "text", "number": "int", "title": "text", "status": "text",
                    "sourceBranch": "text", "targetBranch": "text", "headCommitSha": "text",
                    "created": "text"},
    "PullRequestDetail": {"id": "text", "number": "int", "title": "text", "status": "text",
                          "sourceBranch": "text", "targetBranch": "text",
                          "headCommitSha": "text", "created": "text", "description": "text",
                          "baseCommitSha": "text", "mergeCommitSha": "text",
                          "authorName": "text", "mergedByName": "text", "mergedAt": "text",
                          "diff": "text"},
    "VariableGroup": {"id": "text", "name": "text", "description": "text", "ownerId": "text",
                      "variables": "[Variable]", "created": "text", "updated": "text"},
    "Variable": {"id": "text", "name": "text", "value": "text"},
    "SecretGroup": {"id": "text", "name": "text", "description": "text", "ownerId": "text",
                    "secrets": "[SecretEntry]", "created": "text", "updated": "text"},
    "SecretEntry": {"id": "text", "name": "text", "configured": "flag"},
    "DeploymentAgent": {"id": "text", "name": "text", "status": "text", "lastSeenAt": "text",
                        "certificateExpiresAt": "text", "agentVersion": "text"},
    "EnrollmentToken": {"token": "text", "expiresAt": "text"},
    "DeploymentTarget": {"id": "text", "agentId": "optional", "agentName": "text",
                         "name": "text", "referenceName": "text", "targetKind": "text",
                         "updateStrategy": "text", "configuration": "object",
                         "revision": "int", "enabled": "flag", "created": "text",
                         "updated": "text"},
    "Execution": {"id": "text", "pipelineId": "text", "pipelineName": "text",
                  "executionNumber": "int", "status": "text", "startedAt": "text",
                  "completedAt": "text", "errorMessage": "text"},
    "ExecutionLogEntry": {"actionName": "text", "actionType": "text", "message": "text",
                          "timestamp": "text"},
    "TestReport": {"id": "text", "executionId": "text", "actionId": "text", "actionName": "text",
                   "format": "text", "reportPattern": "text", "files": "int", "tests": "int",
                   "failures": "int", "errors": "int", "skipped": "int",
                   "durationSeconds": "number", "created": "text"},
    "DashboardStats": {"totalPipelines": "int", "executionsToday": "int",
                       "successRate": "number", "avgDuration": "text"},
    "RecentActivity": {"executionId": "text", "pipelineName": "text", "projectName": "text",
                       "status": "text", "timeAgo": "text", "message": "text"},
    "PipelineStatus": {"pipelineId": "text", "pipelineName": "text", "projectName": "text",
                       "lastExecutionStatus": "text", "lastExecutionTime": "text",
                       "lastExecutionId": "text"},
}


def _kind_errors(value, kind, where):
    if kind.startswith("["):
        if not isinstance(value, list):
            return ["%s: expected an array" % where]
        errors = []
        for index, element in enumerate(value):
            errors += shape_errors(element, kind[1:-1], "%s[%d]" % (where, index))
        return errors
    if kind in RECORDS:
        return shape_errors(value, kind, where)
    checks = {
        "text": lambda v: isinstance(v, str),
        "optional": lambda v: v is None or isinstance(v, str),
        "int": lambda v: isinstance(v, int) and not isinstance(v, bool),
        "number": lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
        "flag": lambda v: isinstance(v, bool),
        "texts": lambda v: isinstance(v, list) and all(isinstance(i, str) for i in v),
        "object": lambda v: isinstance(v, dict),
    }
    if not checks[kind](value):
        return ["%s: expected %s, got %r" % (where, kind, value)]
    return []


def shape_errors(value, record, where=None):
    """Every member of `value` that is missing or of the wrong JSON type for `record`."""
    where = where or record
    if record.startswith("["):
        return _kind_errors(value, record, where)
    if not isinstance(value, dict):
        return ["%s: expected an object, got %r" % (where, value)]
    errors = []
    for key, kind in RECORDS[record].items():
        if key not in value:
            errors.append("%s.%s: missing" % (where, key))
        else:
            errors += _kind_errors(value[key], kind, "%s.%s" % (where, key))
    return errors
