/*
 * Scripts replies about a registry, its repositories and its tokens. The override on each mocked
 * operation makes a signature change in RegistryGateway a compile error here, instead of leaving a
 * mock that no longer intercepts the call.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/registry_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockRegistryGateway : public RegistryGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockRegistryGateway();
    ~MockRegistryGateway() override;

    MOCK_METHOD(ApiResult<Registry>, getRegistry, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Registry>, enableRegistry, (const std::string&), (override));
    MOCK_METHOD(ApiResult<Registry>, updateRegistry, (const std::string&, const RegistryUpdate&),
                (override));
    // The integer and the bool convert to each other implicitly, so swapped arguments can compile;
    // use values that would expose the swap.
    MOCK_METHOD(ApiResult<RegistryCleanupResult>, cleanupRegistry,
                (const std::string&, std::int32_t, bool), (override));
    MOCK_METHOD(ApiResult<std::vector<RegistryRepository>>, listRegistryRepositories,
                (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<RegistryToken>>, listRegistryTokens, (const std::string&),
                (override));
    MOCK_METHOD(ApiResult<RegistryToken>, createRegistryToken,
                (const std::string&, const RegistryTokenDraft&), (override));
    // With no result to return, the expectation rests on both strings matching.
    MOCK_METHOD(void, revokeRegistryToken, (const std::string&, const std::string&), (override));
    MOCK_METHOD(void, disableRegistry, (const std::string&), (override));
};

}  // namespace velmora::velm::application::testing
