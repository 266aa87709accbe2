#include "application/update_command.hpp"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "application/release_check.hpp"
#include "config/client_config.hpp"
#include "output/output_writer.hpp"
#include "output/release_renderers.hpp"

namespace velmora::velm::application {
namespace {

config::ClientConfig releaseServerConfig(const application::ParsedCommand& command) {
    const std::string origin = releaseServerOrigin(command.option("release-server"),
                                                   std::getenv("VELM_RELEASE_SERVER_URL"));
    const std::int64_t timeout =
        command.timeout ? command.timeout->count() : config::ClientConfig::kDefaultRequestTimeout;
    // Release downloads are only trusted over HTTPS and never carry the user's credentials.
    return config::ClientConfig(origin, std::nullopt, timeout, false, std::nullopt);
}

std::string manifestPath(const application::ParsedCommand& command) {
    const auto option = command.option("manifest-path");
    return option && !option->empty() ? std::string(*option) : std::string(kDefaultManifestPath);
}

}  // namespace

int updateCheck(const CommandContext& context) {
    const config::ClientConfig config = releaseServerConfig(context.command);
    const std::unique_ptr<port::HttpTransport> transport =
        context.dependencies.transportFactory(config, context.streams.err);
    if (!transport) {
        throw std::runtime_error("HTTP transport factory returned no transport");
    }
    output::renderReleaseCheck(context.writer,
                               fetchReleaseCheck(*transport, manifestPath(context.command)));
    return 0;
}

}  // namespace velmora::velm::application
