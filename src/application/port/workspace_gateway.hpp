#pragma once

#include <string>
#include <vector>

#include "records/api_result.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::application::port {

/// Workspaces, organizations and their teams.
class WorkspaceGateway {
  public:
    virtual ~WorkspaceGateway() = default;

    virtual records::ApiResult<std::vector<records::Workspace>> listWorkspaces() = 0;
    /// An empty slug lets the service choose one.
    virtual records::ApiResult<records::Workspace> createWorkspace(const std::string& name,
                                                                   const std::string& slug) = 0;
    virtual records::ApiResult<records::Workspace> renameWorkspace(const std::string& workspaceId,
                                                                   const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::Organization>> listOrganizations() = 0;
    virtual records::ApiResult<records::Organization> getOrganization(
        const std::string& organizationId) = 0;
    virtual records::ApiResult<records::Organization> createOrganization(
        const std::string& name, const std::string& slug) = 0;
    virtual records::ApiResult<records::Organization> renameOrganization(
        const std::string& organizationId, const std::string& name) = 0;
    virtual records::ApiResult<std::vector<records::Team>> listTeams(
        const std::string& organizationId) = 0;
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
    virtual records::ApiResult<records::TeamMember> addTeamMember(const std::string& organizationId,
                                                                  const std::string& teamId,
                                                                  const std::string& email) = 0;
    virtual void removeTeamMember(const std::string& organizationId, const std::string& teamId,
                                  const std::string& userId) = 0;
};

}  // namespace velmora::velm::application::port
