#include "infrastructure/http/http_velmora_gateway.hpp"

#include <utility>

#include "infrastructure/http/http_gateway_families.hpp"

namespace velmora::velm::infrastructure::http {

HttpVelmoraGateway::HttpVelmoraGateway(std::unique_ptr<port::HttpTransport> transport)
    : calls_(std::move(transport)),
      auth_(makeHttpAuthGateway(calls_)),
      workspaces_(makeHttpWorkspaceGateway(calls_)),
      access_(makeHttpAccessGateway(calls_)),
      projects_(makeHttpProjectGateway(calls_)),
      registries_(makeHttpRegistryGateway(calls_)),
      pipelines_(makeHttpPipelineGateway(calls_)),
      groups_(makeHttpGroupGateway(calls_)),
      deployment_(makeHttpDeploymentGateway(calls_)),
      runs_(makeHttpRunGateway(calls_)),
      apiCalls_(makeHttpApiCallGateway(calls_)) {}

HttpVelmoraGateway::~HttpVelmoraGateway() = default;

}  // namespace velmora::velm::infrastructure::http
