#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"
#include "infrastructure/http/workspace_json.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

// Workspaces, organizations and teams all take a name, and on creation an optional slug.
// An empty slug is sent as null, which lets the service choose one.
std::string namedBody(const std::string& name, const std::string& slug) {
    return serializeBody(json{{"name", name}, {"slug", textOrNull(slug)}});
}

std::string renameBody(const std::string& name) {
    return serializeBody(json{{"name", name}});
}

class HttpWorkspaceGateway final : public port::WorkspaceGateway {
  public:
    explicit HttpWorkspaceGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<std::vector<records::Workspace>> listWorkspaces() override {
        return wholeList<records::Workspace>([&](auto& sink) { return listWorkspaces(sink); });
    }

    std::string listWorkspaces(port::ListSink<records::Workspace>& sink) override {
        return decodeList(calls_.send({GET, "/api/workspaces"}), decodeWorkspace, sink);
    }

    ApiResult<records::Workspace> createWorkspace(const std::string& name,
                                                  const std::string& slug) override {
        return decodeRecord(calls_.send({POST, "/api/workspaces"}, {}, namedBody(name, slug)),
                            decodeWorkspace);
    }

    ApiResult<records::Workspace> renameWorkspace(const std::string& workspaceId,
                                                  const std::string& name) override {
        return decodeRecord(
            calls_.send({PATCH, "/api/workspaces/{}"}, {workspaceId}, renameBody(name)),
            decodeWorkspace);
    }

    ApiResult<std::vector<records::Organization>> listOrganizations() override {
        return wholeList<records::Organization>(
            [&](auto& sink) { return listOrganizations(sink); });
    }

    std::string listOrganizations(port::ListSink<records::Organization>& sink) override {
        return decodeList(calls_.send({GET, "/api/organizations"}), decodeOrganization, sink);
    }

    ApiResult<records::Organization> getOrganization(const std::string& organizationId) override {
        return decodeRecord(calls_.send({GET, "/api/organizations/{}"}, {organizationId}),
                            decodeOrganization);
    }

    ApiResult<records::Organization> createOrganization(const std::string& name,
                                                        const std::string& slug) override {
        return decodeRecord(calls_.send({POST, "/api/organizations"}, {}, namedBody(name, slug)),
                            decodeOrganization);
    }

    ApiResult<records::Organization> renameOrganization(const std::string& organizationId,
                                                        const std::string& name) override {
        return decodeRecord(
            calls_.send({PATCH, "/api/organizations/{}"}, {organizationId}, renameBody(name)),
            decodeOrganization);
    }

    ApiResult<std::vector<records::Team>> listTeams(const std::string& organizationId) override {
        return wholeList<records::Team>(
            [&](auto& sink) { return listTeams(organizationId, sink); });
    }

    std::string listTeams(const std::string& organizationId,
                          port::ListSink<records::Team>& sink) override {
        return decodeList(calls_.send({GET, "/api/organizations/{}/teams"}, {organizationId}),
                          decodeTeam, sink);
    }

    ApiResult<records::Team> getTeam(const std::string& organizationId,
                                     const std::string& teamId) override {
        return decodeRecord(
            calls_.send({GET, "/api/organizations/{}/teams/{}"}, {organizationId, teamId}),
            decodeTeam);
    }

    ApiResult<records::Team> createTeam(const std::string& organizationId, const std::string& name,
                                        const std::string& slug) override {
        return decodeRecord(calls_.send({POST, "/api/organizations/{}/teams"}, {organizationId},
                                        namedBody(name, slug)),
                            decodeTeam);
    }

    ApiResult<records::Team> renameTeam(const std::string& organizationId,
                                        const std::string& teamId,
                                        const std::string& name) override {
        return decodeRecord(calls_.send({PUT, "/api/organizations/{}/teams/{}"},
                                        {organizationId, teamId}, renameBody(name)),
                            decodeTeam);
    }

    ApiResult<std::vector<records::TeamMember>> listTeamMembers(
        const std::string& organizationId, const std::string& teamId) override {
        return wholeList<records::TeamMember>(
            [&](auto& sink) { return listTeamMembers(organizationId, teamId, sink); });
    }

    std::string listTeamMembers(const std::string& organizationId, const std::string& teamId,
                                port::ListSink<records::TeamMember>& sink) override {
        return decodeList(
            calls_.send({GET, "/api/organizations/{}/teams/{}/members"}, {organizationId, teamId}),
            decodeTeamMember, sink);
    }

    ApiResult<records::TeamMember> addTeamMember(const std::string& organizationId,
                                                 const std::string& teamId,
                                                 const std::string& email) override {
        const std::string body = serializeBody(json{{"email", email}});
        return decodeRecord(calls_.send({POST, "/api/organizations/{}/teams/{}/members"},
                                        {organizationId, teamId}, body),
                            decodeTeamMember);
    }

    void removeTeamMember(const std::string& organizationId, const std::string& teamId,
                          const std::string& userId) override {
        calls_.send({DELETE, "/api/organizations/{}/teams/{}/members/{}"},
                    {organizationId, teamId, userId});
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::WorkspaceGateway> makeHttpWorkspaceGateway(ServiceCalls& calls) {
    return std::make_unique<HttpWorkspaceGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
