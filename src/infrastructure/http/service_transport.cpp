#include "infrastructure/http/service_transport.hpp"

#include <thread>

#include "infrastructure/http/retrying_transport.hpp"
#include "infrastructure/http/zephrin_http_transport.hpp"

namespace velmora::velm::infrastructure::http {

std::unique_ptr<application::port::HttpTransport> makeServiceTransport(
    const velm::config::ClientConfig& config, std::ostream& diagnostics,
    const EnvironmentLookup& environment) {
    const RetryPolicy policy = retryPolicyFromEnvironment(environment);
    RetryingTransport::Trace trace;
    if (debugRequested(environment)) {
        trace = [&diagnostics](const std::string& line) {
            diagnostics << "velm debug: " << line << '\n' << std::flush;
        };
    }
    return std::make_unique<RetryingTransport>(
        std::make_unique<ZephrinHttpTransport>(config, diagnostics, environment), policy,
        [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); },
        [] { return std::chrono::system_clock::now(); }, std::move(trace));
}

}  // namespace velmora::velm::infrastructure::http
