#pragma once

#include <memory>

#include "application/port/access_gateway.hpp"
#include "application/port/api_call_gateway.hpp"
#include "application/port/auth_gateway.hpp"
#include "application/port/deployment_gateway.hpp"
#include "application/port/group_gateway.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/port/project_gateway.hpp"
#include "application/port/registry_gateway.hpp"
#include "application/port/run_gateway.hpp"
#include "application/port/workspace_gateway.hpp"
#include "infrastructure/http/service_calls.hpp"

namespace velmora::velm::infrastructure::http {

// One family each, defined in http_<family>_gateway.cpp; each sends through `calls`, which must
// outlive it.
std::unique_ptr<port::AuthGateway> makeHttpAuthGateway(ServiceCalls& calls);
std::unique_ptr<port::WorkspaceGateway> makeHttpWorkspaceGateway(ServiceCalls& calls);
std::unique_ptr<port::AccessGateway> makeHttpAccessGateway(ServiceCalls& calls);
std::unique_ptr<port::ProjectGateway> makeHttpProjectGateway(ServiceCalls& calls);
std::unique_ptr<port::RegistryGateway> makeHttpRegistryGateway(ServiceCalls& calls);
std::unique_ptr<port::PipelineGateway> makeHttpPipelineGateway(ServiceCalls& calls);
std::unique_ptr<port::GroupGateway> makeHttpGroupGateway(ServiceCalls& calls);
std::unique_ptr<port::DeploymentGateway> makeHttpDeploymentGateway(ServiceCalls& calls);
std::unique_ptr<port::RunGateway> makeHttpRunGateway(ServiceCalls& calls);
std::unique_ptr<port::ApiCallGateway> makeHttpApiCallGateway(ServiceCalls& calls);

}  // namespace velmora::velm::infrastructure::http
