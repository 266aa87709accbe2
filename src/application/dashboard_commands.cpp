#include "application/dashboard_commands.hpp"

#include <stdexcept>

#include "application/session.hpp"
#include "output/dashboard_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

int runDashboardCommand(CliApplication& application, const cli::ParsedCommand& command,
                        const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    const config::ResolvedClientConfig session = application.resolveSession(command, true);
    requireAccessToken(session.config);
    const auto gateway = application.acquireGateway(session.config);
    switch (command.id) {
        case cli::CommandId::DashboardShow: {
            const auto stats = gateway->getDashboardStats();
            output::renderDashboardStats(writer, stats.value, stats.rawJson);
            return 0;
        }
        case cli::CommandId::DashboardRecent: {
            const auto activity = gateway->getRecentActivity();
            output::renderRecentActivity(writer, activity.value, activity.rawJson);
            return 0;
        }
        case cli::CommandId::DashboardPipelines: {
            const auto statuses = gateway->getPipelinesStatus();
            output::renderPipelineStatuses(writer, statuses.value, statuses.rawJson);
            return 0;
        }
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
