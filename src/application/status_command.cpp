#include "application/status_command.hpp"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

/// What one probe of the service's root found.
struct ServiceProbe {
    std::string server;
    /// 0 when no HTTP status arrived: the exchange failed or ran out of time.
    int statusCode = 0;
    bool timedOut = false;
    std::int64_t timeoutSeconds = 0;
    std::string failure;  ///< why no answer came, when none did

    // Anything the server itself answered below 500 (even 404 or 408) proves it is up.
    bool available() const { return !timedOut && statusCode >= 200 && statusCode <= 499; }
};

ServiceProbe probeService(port::HttpTransport& transport, const config::ClientConfig& config) {
    const port::HttpTransportResponse response =
        transport.send({.method = port::HttpMethod::GET,
                        .path = "/",
                        .headers = {{"Accept", "text/html, application/json"}},
                        .body = {}});
    // The transport reports its own deadline as 408, which would read as the server's answer.
    return ServiceProbe{.server = config.serverUrl(),
                        .statusCode = response.timedOut ? 0 : response.statusCode,
                        .timedOut = response.timedOut,
                        .timeoutSeconds = config.requestTimeout(),
                        .failure = response.failure};
}

std::string unavailableLine(const ServiceProbe& probe) {
    if (probe.timedOut) {
        return "Velmora at " + probe.server + " did not answer within " +
               std::to_string(probe.timeoutSeconds) +
               (probe.timeoutSeconds == 1 ? " second" : " seconds");
    }
    return port::withFailure(
        "Velmora at " + probe.server + " returned HTTP " + std::to_string(probe.statusCode),
        probe.failure);
}

void reportProbe(const output::OutputWriter& writer, const ServiceProbe& probe, std::ostream& err) {
    if (writer.isJson()) {
        writer.writeJson(output::toCompactJson({{"available", probe.available()},
                                                {"server", probe.server},
                                                {"statusCode", probe.statusCode}}));
    } else if (probe.available()) {
        writer.writeLine("Velmora is available at " + probe.server + " (HTTP " +
                         std::to_string(probe.statusCode) + ")");
    } else if (!writer.isQuiet()) {
        err << unavailableLine(probe) << '\n';
    }
}

}  // namespace

int status(const CommandContext& context) {
    // The probe needs no credentials, and --server may name a host the token was never meant
    // for, so the token stays at home.
    const config::ClientConfig config = context.resolvedConfig().config.withAccessToken(std::nullopt);
    const std::unique_ptr<port::HttpTransport> transport =
        context.dependencies.transportFactory(config, context.streams.err);
    if (!transport) {
        throw std::runtime_error("HTTP transport factory returned no transport");
    }
    const ServiceProbe probe = probeService(*transport, config);
    reportProbe(context.writer, probe, context.streams.err);
    return probe.available() ? 0 : 1;
}

}  // namespace velmora::velm::application
