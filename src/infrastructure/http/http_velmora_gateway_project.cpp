#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;
using port::HttpMethod;
using records::ApiResult;

namespace {

std::string projectPath(const std::string& projectId) {
    return "/api/project/" + encodePathSegment(projectId);
}

}  // namespace

ApiResult<std::vector<records::Project>> HttpVelmoraGateway::listProjects() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/project", ""), decodeProject);
}

ApiResult<records::Project> HttpVelmoraGateway::getProject(const std::string& projectId) {
    requireIdentifiers({projectId});
    return decodeRecord(executeRequest(HttpMethod::GET, projectPath(projectId), ""), decodeProject);
}

ApiResult<records::Project> HttpVelmoraGateway::createProject(const std::string& name,
                                                              bool gitRepositoryEnabled) {
    const std::string body =
        serializeBody(json{{"gitRepositoryEnabled", gitRepositoryEnabled}, {"name", name}});
    return decodeRecord(executeRequest(HttpMethod::POST, "/api/project", body), decodeProject);
}

ApiResult<records::Project> HttpVelmoraGateway::updateProject(
    const std::string& projectId, const records::ProjectUpdate& update) {
    const std::string body = serializeBody(encodeProjectUpdate(update));
    requireIdentifiers({projectId});
    return decodeRecord(executeRequest(HttpMethod::PUT, projectPath(projectId), body),
                        decodeProject);
}

void HttpVelmoraGateway::deleteProject(const std::string& projectId) {
    requireIdentifiers({projectId});
    executeRequest(HttpMethod::DELETE, projectPath(projectId), "");
}

ApiResult<records::Project> HttpVelmoraGateway::enableGitRepository(const std::string& projectId) {
    requireIdentifiers({projectId});
    return decodeRecord(
        executeRequest(HttpMethod::POST, projectPath(projectId) + "/git-repository", ""),
        decodeProject);
}

ApiResult<records::RepositoryTree> HttpVelmoraGateway::listRepositoryTree(
    const std::string& projectId, const std::string& path) {
    requireIdentifiers({projectId});
    const std::string requestPath =
        projectPath(projectId) + "/repository/tree" + buildQuery({{"path", path}});
    return decodeRecord(executeRequest(HttpMethod::GET, requestPath, ""), decodeRepositoryTree);
}

ApiResult<std::vector<records::Action>> HttpVelmoraGateway::listActions() {
    return decodeList(executeRequest(HttpMethod::GET, "/api/actions", ""), decodeAction);
}

}  // namespace velmora::velm::infrastructure::http
