#include "application/dashboard_commands.hpp"

#include "application/port/run_gateway.hpp"
#include "application/print_list.hpp"
#include "output/dashboard_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

int dashboardShow(const CommandContext& context) {
    const auto stats = context.gateway().runs().getDashboardStats();
    output::renderDashboardStats(context.writer, stats.value, stats.rawJson);
    return 0;
}

int dashboardRecent(const CommandContext& context) {
    printStreamedList(output::recentActivityPrinter(context.writer),
                      [&](auto& sink) { return context.gateway().runs().getRecentActivity(sink); });
    return 0;
}

int dashboardPipelines(const CommandContext& context) {
    printStreamedList(output::pipelineStatusesPrinter(context.writer), [&](auto& sink) {
        return context.gateway().runs().getPipelinesStatus(sink);
    });
    return 0;
}

}  // namespace velmora::velm::application
