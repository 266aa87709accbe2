/*
 * Scripts replies about variable groups and secret groups, two parallel sets of operations with
 * separate result types. Used as a family of MockGateways, it is reached through groups() and is
 * strict about calls that have no expectation.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/group_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockGroupGateway : public GroupGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockGroupGateway();
    ~MockGroupGateway() override;

    MOCK_METHOD(ApiResult<std::vector<VariableGroup>>, listVariableGroups, (), (override));
    MOCK_METHOD(ApiResult<VariableGroup>, getVariableGroup, (const std::string&), (override));
    MOCK_METHOD(ApiResult<VariableGroup>, createVariableGroup,
                (const std::string&, const std::string&), (override));
    // The three strings share one type, so the compiler cannot catch swapped arguments; distinct
    // values in an expectation can.
    MOCK_METHOD(ApiResult<VariableGroup>, setVariable,
                (const std::string&, const std::string&, const std::string&), (override));
    MOCK_METHOD(ApiResult<VariableGroup>, unsetVariable, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(void, deleteVariableGroup, (const std::string&), (override));
    MOCK_METHOD(ApiResult<std::vector<SecretGroup>>, listSecretGroups, (), (override));
    MOCK_METHOD(ApiResult<SecretGroup>, getSecretGroup, (const std::string&), (override));
    MOCK_METHOD(ApiResult<SecretGroup>, createSecretGroup, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<SecretGroup>, setSecret,
                (const std::string&, const std::string&, const std::string&), (override));
    // Unsetting returns the group, so its expectation needs a SecretGroup reply, whereas
    // deleteSecretGroup returns nothing and needs no Return action.
    MOCK_METHOD(ApiResult<SecretGroup>, unsetSecret, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(void, deleteSecretGroup, (const std::string&), (override));
};

}  // namespace velmora::velm::application::testing
