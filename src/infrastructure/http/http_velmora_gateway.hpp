#pragma once

#include <memory>

#include "application/port/http_transport.hpp"
#include "application/port/velmora_gateway.hpp"
#include "infrastructure/http/service_calls.hpp"

namespace velmora::velm::infrastructure::http {

/// VelmoraGateway over an HttpTransport: one exchange per operation (two for the operations that
/// read a group before writing it back). Each family lives in its own file, its operations written
/// as routes sent through one ServiceCalls.
class HttpVelmoraGateway final : public port::VelmoraGateway {
  public:
    /// Raises "HTTP transport is required" (invalid argument) for a null transport.
    explicit HttpVelmoraGateway(std::unique_ptr<port::HttpTransport> transport);
    ~HttpVelmoraGateway() override;

    port::AuthGateway& auth() override { return *auth_; }
    port::WorkspaceGateway& workspaces() override { return *workspaces_; }
    port::AccessGateway& access() override { return *access_; }
    port::ProjectGateway& projects() override { return *projects_; }
    port::RegistryGateway& registries() override { return *registries_; }
    port::PipelineGateway& pipelines() override { return *pipelines_; }
    port::GroupGateway& groups() override { return *groups_; }
    port::DeploymentGateway& deployment() override { return *deployment_; }
    port::RunGateway& runs() override { return *runs_; }
    port::ApiCallGateway& apiCalls() override { return *apiCalls_; }

  private:
    ServiceCalls calls_;
    std::unique_ptr<port::AuthGateway> auth_;
    std::unique_ptr<port::WorkspaceGateway> workspaces_;
    std::unique_ptr<port::AccessGateway> access_;
    std::unique_ptr<port::ProjectGateway> projects_;
    std::unique_ptr<port::RegistryGateway> registries_;
    std::unique_ptr<port::PipelineGateway> pipelines_;
    std::unique_ptr<port::GroupGateway> groups_;
    std::unique_ptr<port::DeploymentGateway> deployment_;
    std::unique_ptr<port::RunGateway> runs_;
    std::unique_ptr<port::ApiCallGateway> apiCalls_;
};

}  // namespace velmora::velm::infrastructure::http
