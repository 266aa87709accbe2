#pragma once

#include <string>
#include <vector>

#include "application/port/list_sink.hpp"
#include "records/api_result.hpp"
#include "records/project.hpp"

namespace velmora::velm::application::port {

/// Projects, their repositories, and the actions pipelines may use.
class ProjectGateway {
  public:
    virtual ~ProjectGateway() = default;

    virtual records::ApiResult<std::vector<records::Project>> listProjects() = 0;
    /// As above, each record going to `sink` as it is read; returns the reply body.
    virtual std::string listProjects(ListSink<records::Project>& sink) {
        return putInto(sink, listProjects());
    }
    virtual records::ApiResult<records::Project> getProject(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Project> createProject(const std::string& name,
                                                               bool gitRepositoryEnabled) = 0;
    virtual records::ApiResult<records::Project> updateProject(
        const std::string& projectId, const records::ProjectUpdate& update) = 0;
    virtual void deleteProject(const std::string& projectId) = 0;
    virtual records::ApiResult<records::Project> enableGitRepository(
        const std::string& projectId) = 0;
    virtual records::ApiResult<records::RepositoryTree> listRepositoryTree(
        const std::string& projectId, const std::string& path) = 0;
    virtual records::ApiResult<std::vector<records::Action>> listActions() = 0;
};

}  // namespace velmora::velm::application::port
