#pragma once

namespace velmora::velm::application::port {

class AccessGateway;
class ApiCallGateway;
class AuthGateway;
class DeploymentGateway;
class GroupGateway;
class PipelineGateway;
class ProjectGateway;
class RegistryGateway;
class RunGateway;
class WorkspaceGateway;

/// The application's whole view of the service: one interface per family of REST calls, one
/// operation per call. A command includes only the families it uses. Identifiers that go into a
/// path must not be empty. Failed replies raise ApiError; operations that return data also hand
/// back the reply body as received.
class VelmoraGateway {
  public:
    virtual ~VelmoraGateway() = default;

    virtual AuthGateway& auth() = 0;
    virtual WorkspaceGateway& workspaces() = 0;
    virtual AccessGateway& access() = 0;
    virtual ProjectGateway& projects() = 0;
    virtual RegistryGateway& registries() = 0;
    virtual PipelineGateway& pipelines() = 0;
    virtual GroupGateway& groups() = 0;
    virtual DeploymentGateway& deployment() = 0;
    virtual RunGateway& runs() = 0;
    virtual ApiCallGateway& apiCalls() = 0;
};

}  // namespace velmora::velm::application::port
