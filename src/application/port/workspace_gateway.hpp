#pragma once

#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
#include "records/api_result.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::application::port {

/// Workspaces, organizations and their teams.
class WorkspaceGateway {
  public:
    virtual ~WorkspaceGateway() = default;

    virtual records::ApiResult<std::vector<records::Workspace>> listWorkspaces() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listWorkspaces(ListSink<records::Workspace>& sink) {
        return putInto(sink, listWorkspaces());
    }
    /// An empty slug lets the service choose one.
    virtual records::ApiResult<records::Workspace> createWorkspace(const std::string& name,
                                                                   const std::string& slug) = 0;
    virtual records::ApiResult<records::Workspace> renameWorkspace(const std::string& workspaceId,
                                                                   const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::Organization>> listOrganizations() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listOrganizations(ListSink<records::Organization>& sink) {
        return putInto(sink, listOrganizations());
    }
    virtual records::ApiResult<records::Organization> getOrganization(
        const std::string& organizationId) = 0;
    virtual records::ApiResult<records::Organization> createOrganization(
        const std::string& name, const std::string& slug) = 0;
    virtual records::ApiResult<records::Organization> renameOrganization(
        const std::string& organizationId, const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::Team>> listTeams(
        const std::string& organizationId) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listTeams(const std::string& organizationId,
                                  ListSink<records::Team>& sink) {
        return putInto(sink, listTeams(organizationId));
    }
    virtual records::ApiResult<records::Team> getTeam(const std::string& organizationId,
                                                      const std::string& teamId) = 0;
    virtual records::ApiResult<records::Team> createTeam(const std::string& organizationId,
                                                         const std::string& name,
                                                         const std::string& slug) = 0;
    virtual records::ApiResult<records::Team> renameTeam(const std::string& organizationId,
                                                         const std::string& teamId,
                                                         const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::TeamMember>> listTeamMembers(
        const std::string& organizationId, const std::string& teamId) = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listTeamMembers(const std::string& organizationId,
                                        const std::string& teamId,
                                        ListSink<records::TeamMember>& sink) {
        return putInto(sink, listTeamMembers(organizationId, teamId));
    }
    virtual records::ApiResult<records::TeamMember> addTeamMember(const std::string& organizationId,
                                                                  const std::string& teamId,
                                                                  const std::string& email) = 0;
    virtual void removeTeamMember(const std::string& organizationId, const std::string& teamId,
                                  const std::string& userId) = 0;
};

}  // namespace velmora::velm::application::port
