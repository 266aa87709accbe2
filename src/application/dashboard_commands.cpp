#include "application/dashboard_commands.hpp"

#include "application/list_to_print.hpp"
#include "application/port/run_gateway.hpp"
#include "output/dashboard_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

int dashboardShow(const CommandContext& context) {
    const auto stats = context.gateway().runs().getDashboardStats();
    output::renderDashboardStats(context.writer, stats.value, stats.rawJson);
    return 0;
}

int dashboardRecent(const CommandContext& context) {
    const auto activity =
        listToPrint(context, [&] { return context.gateway().runs().getRecentActivity(); });
    output::renderRecentActivity(context.writer, activity.value, activity.rawJson);
    return 0;
}

int dashboardPipelines(const CommandContext& context) {
    const auto statuses =
        listToPrint(context, [&] { return context.gateway().runs().getPipelinesStatus(); });
    output::renderPipelineStatuses(context.writer, statuses.value, statuses.rawJson);
    return 0;
}

}  // namespace velmora::velm::application
