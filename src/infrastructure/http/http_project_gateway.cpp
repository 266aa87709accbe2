#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/request_encoding.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;
using records::ApiResult;
using enum port::HttpMethod;

class HttpProjectGateway final : public port::ProjectGateway {
  public:
    explicit HttpProjectGateway(ServiceCalls& calls) : calls_(calls) {}

    ApiResult<std::vector<records::Project>> listProjects() override {
        return wholeList<records::Project>([&](auto& sink) { return listProjects(sink); });
    }

    std::string listProjects(port::ListSink<records::Project>& sink) override {
        return decodeList(calls_.send({GET, "/api/project"}), decodeProject, sink);
    }

    ApiResult<records::Project> getProject(const std::string& projectId) override {
        return decodeRecord(calls_.send({GET, "/api/project/{}"}, {projectId}), decodeProject);
    }

    ApiResult<records::Project> createProject(const std::string& name,
                                              bool gitRepositoryEnabled) override {
        const std::string body =
            serializeBody(json{{"gitRepositoryEnabled", gitRepositoryEnabled}, {"name", name}});
        return decodeRecord(calls_.send({POST, "/api/project"}, {}, body), decodeProject);
    }

    ApiResult<records::Project> updateProject(const std::string& projectId,
                                              const records::ProjectUpdate& update) override {
        const std::string body = serializeBody(encodeProjectUpdate(update));
        return decodeRecord(calls_.send({PUT, "/api/project/{}"}, {projectId}, body),
                            decodeProject);
    }

    void deleteProject(const std::string& projectId) override {
        calls_.send({DELETE, "/api/project/{}"}, {projectId});
    }

    ApiResult<records::Project> enableGitRepository(const std::string& projectId) override {
        return decodeRecord(calls_.send({POST, "/api/project/{}/git-repository"}, {projectId}),
                            decodeProject);
    }

    ApiResult<records::RepositoryTree> listRepositoryTree(const std::string& projectId,
                                                          const std::string& path) override {
        return decodeRecord(calls_.send({GET, "/api/project/{}/repository/tree"}, {projectId}, {},
                                        buildQuery({{"path", path}})),
                            decodeRepositoryTree);
    }

    ApiResult<std::vector<records::Action>> listActions() override {
        return decodeList(calls_.send({GET, "/api/actions"}), decodeAction);
    }

  private:
    ServiceCalls& calls_;
};

}  // namespace

std::unique_ptr<port::ProjectGateway> makeHttpProjectGateway(ServiceCalls& calls) {
    return std::make_unique<HttpProjectGateway>(calls);
}

}  // namespace velmora::velm::infrastructure::http
