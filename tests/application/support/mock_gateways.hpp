#pragma once

#include <stdexcept>
#include <type_traits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/port/velmora_gateway.hpp"

namespace velmora::velm::application::testing {

/// A gateway made of the given family mocks, each strict: expectations are set on this object as
/// on any mock. A command that reaches a family the test did not list fails the test.
template <typename... Families>
class MockGateways final : public port::VelmoraGateway, public ::testing::StrictMock<Families>... {
  public:
    port::AuthGateway& auth() override { return family<port::AuthGateway>("auth"); }
    port::WorkspaceGateway& workspaces() override {
        return family<port::WorkspaceGateway>("workspace");
    }
    port::AccessGateway& access() override { return family<port::AccessGateway>("access"); }
    port::ProjectGateway& projects() override { return family<port::ProjectGateway>("project"); }
    port::RegistryGateway& registries() override {
        return family<port::RegistryGateway>("registry");
    }
    port::PipelineGateway& pipelines() override {
        return family<port::PipelineGateway>("pipeline");
    }
    port::GroupGateway& groups() override { return family<port::GroupGateway>("group"); }
    port::DeploymentGateway& deployment() override {
        return family<port::DeploymentGateway>("deployment");
    }
    port::RunGateway& runs() override { return family<port::RunGateway>("run"); }
    port::ApiCallGateway& apiCalls() override { return family<port::ApiCallGateway>("API call"); }

  private:
    template <typename Port>
    Port& family(const char* name) {
        if constexpr ((std::is_base_of_v<Port, Families> || ...)) {
            return *this;
        } else {
            ADD_FAILURE() << "the command used the " << name
                          << " gateway, which this test did not mock";
            throw std::logic_error("no mock for this gateway family");
        }
    }
};

}  // namespace velmora::velm::application::testing
