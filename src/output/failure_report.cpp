#include "output/failure_report.hpp"

#include <nlohmann/json.hpp>

#include "output/output_writer.hpp"

namespace velmora::velm::output {

void writeFailureReport(std::ostream& err, bool json, std::string_view code,
                        std::string_view message, std::optional<int> httpStatus) {
    if (!json) {
        err << "velm: " << message << '\n';
        return;
    }
    nlohmann::json report = {{"code", code}, {"message", message}};
    report["httpStatus"] = httpStatus ? nlohmann::json(*httpStatus) : nlohmann::json(nullptr);
    err << toCompactJson(report) << '\n';
}

}  // namespace velmora::velm::output
