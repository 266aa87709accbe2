#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"
#include "infrastructure/http/workspace_json.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

std::string organizationPath(const std::string& organizationId) {
    return "/api/organizations/" + encodePathSegment(organizationId);
}

std::string teamPath(const std::string& organizationId, const std::string& teamId) {
    return organizationPath(organizationId) + "/teams/" + encodePathSegment(teamId);
}

}  // namespace

ApiResult<std::vector<records::Workspace>> HttpVelmoraGateway::listWorkspaces() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/workspaces", ""), decodeWorkspace);
}

ApiResult<records::Workspace> HttpVelmoraGateway::createWorkspace(const std::string& name,
                                                                  const std::string& slug) {
    const std::string body = serializeBody(json{{"name", name}, {"slug", textOrNull(slug)}});
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/workspaces", body), decodeWorkspace);
}

ApiResult<records::Workspace> HttpVelmoraGateway::renameWorkspace(const std::string& workspaceId,
                                                                  const std::string& name) {
    const std::string body = serializeBody(json{{"name", name}});
    requireIdentifiers({workspaceId});
    const std::string path = "/api/workspaces/" + encodePathSegment(workspaceId);
    return decodeRecord(executeRequest(HttpMethod::PATCH, path, body), decodeWorkspace);
}

ApiResult<std::vector<records::Organization>> HttpVelmoraGateway::listOrganizations() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/organizations", ""),
                      decodeOrganization);
}

ApiResult<records::Organization> HttpVelmoraGateway::getOrganization(
    const std::string& organizationId) {
    requireIdentifiers({organizationId});
    return decodeRecord(executeRequest(HttpMethod::GET, organizationPath(organizationId), ""),
                        decodeOrganization);
}

ApiResult<records::Organization> HttpVelmoraGateway::createOrganization(const std::string& name,
                                                                        const std::string& slug) {
    const std::string body = serializeBody(json{{"name", name}, {"slug", textOrNull(slug)}});
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/organizations", body),
                        decodeOrganization);
}

ApiResult<records::Organization> HttpVelmoraGateway::renameOrganization(
    const std::string& organizationId, const std::string& name) {
    const std::string body = serializeBody(json{{"name", name}});
    requireIdentifiers({organizationId});
    return decodeRecord(executeRequest(HttpMethod::PATCH, organizationPath(organizationId), body),
                        decodeOrganization);
}

ApiResult<std::vector<records::Team>> HttpVelmoraGateway::listTeams(
    const std::string& organizationId) {
    requireIdentifiers({organizationId});
    return decodeList(
        executeRequest(HttpMethod::GET, organizationPath(organizationId) + "/teams", ""),
        decodeTeam);
}

ApiResult<records::Team> HttpVelmoraGateway::getTeam(const std::string& organizationId,
                                                     const std::string& teamId) {
    requireIdentifiers({organizationId, teamId});
    return decodeRecord(executeRequest(HttpMethod::GET, teamPath(organizationId, teamId), ""),
                        decodeTeam);
}

ApiResult<records::Team> HttpVelmoraGateway::createTeam(const std::string& organizationId,
                                                        const std::string& name,
                                                        const std::string& slug) {
    const std::string body = serializeBody(json{{"name", name}, {"slug", textOrNull(slug)}});
    requireIdentifiers({organizationId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, organizationPath(organizationId) + "/teams", body),
        decodeTeam);
}

ApiResult<records::Team> HttpVelmoraGateway::renameTeam(const std::string& organizationId,
                                                        const std::string& teamId,
                                                        const std::string& name) {
    const std::string body = serializeBody(json{{"name", name}});
    requireIdentifiers({organizationId, teamId});
    return decodeRecord(executeRequest(HttpMethod::PUT, teamPath(organizationId, teamId), body),
                        decodeTeam);
}

ApiResult<std::vector<records::TeamMember>> HttpVelmoraGateway::listTeamMembers(
    const std::string& organizationId, const std::string& teamId) {
    requireIdentifiers({organizationId, teamId});
    return decodeList(
        executeRequest(HttpMethod::GET, teamPath(organizationId, teamId) + "/members", ""),
        decodeTeamMember);
}

ApiResult<records::TeamMember> HttpVelmoraGateway::addTeamMember(const std::string& organizationId,
                                                                 const std::string& teamId,
                                                                 const std::string& email) {
    const std::string body = serializeBody(json{{"email", email}});
    requireIdentifiers({organizationId, teamId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, teamPath(organizationId, teamId) + "/members", body),
        decodeTeamMember);
}

void HttpVelmoraGateway::removeTeamMember(const std::string& organizationId,
                                          const std::string& teamId, const std::string& userId) {
    requireIdentifiers({organizationId, teamId, userId});
    executeRequest(HttpMethod::DELETE,
                   teamPath(organizationId, teamId) + "/members/" + encodePathSegment(userId), "");
}

}  // namespace velmora::velm::infrastructure::http
