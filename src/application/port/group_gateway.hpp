#pragma once

#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
#include "records/api_result.hpp"
#include "records/group.hpp"

namespace velmora::velm::application::port {

/// Variable and secret groups. The set and unset operations read the group first and send
/// back its full list, so a concurrent change between the two requests is overwritten.
class GroupGateway {
  public:
    virtual ~GroupGateway() = default;

    virtual records::ApiResult<std::vector<records::VariableGroup>> listVariableGroups() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listVariableGroups(ListSink<records::VariableGroup>& sink) {
        return putInto(sink, listVariableGroups());
    }
    virtual records::ApiResult<records::VariableGroup> getVariableGroup(
        const std::string& groupId) = 0;
    virtual records::ApiResult<records::VariableGroup> createVariableGroup(
        const std::string& name, const std::string& description) = 0;
    virtual records::ApiResult<records::VariableGroup> setVariable(const std::string& groupId,
                                                                   const std::string& name,
                                                                   const std::string& value) = 0;
    virtual records::ApiResult<records::VariableGroup> unsetVariable(const std::string& groupId,
                                                                     const std::string& name) = 0;
    virtual void deleteVariableGroup(const std::string& groupId) = 0;
    virtual records::ApiResult<std::vector<records::SecretGroup>> listSecretGroups() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listSecretGroups(ListSink<records::SecretGroup>& sink) {
        return putInto(sink, listSecretGroups());
    }
    virtual records::ApiResult<records::SecretGroup> getSecretGroup(const std::string& groupId) = 0;
    virtual records::ApiResult<records::SecretGroup> createSecretGroup(
        const std::string& name, const std::string& description) = 0;
    virtual records::ApiResult<records::SecretGroup> setSecret(const std::string& groupId,
                                                               const std::string& name,
                                                               const std::string& value) = 0;
    virtual records::ApiResult<records::SecretGroup> unsetSecret(const std::string& groupId,
                                                                 const std::string& name) = 0;
    virtual void deleteSecretGroup(const std::string& groupId) = 0;
};

}  // namespace velmora::velm::application::port
