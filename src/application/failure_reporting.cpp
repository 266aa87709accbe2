#include "application/failure_reporting.hpp"

#include <stdexcept>

#include "application/port/api_error.hpp"
#include "output/failure_report.hpp"

namespace velmora::velm::application {

void reportUsageError(std::ostream& err, bool json, std::string_view message) {
    output::writeFailureReport(err, json, output::invalidArgumentCode, message);
}

int reportEscapedFailure(const std::exception& failure, bool json, std::ostream& err) {
    if (const auto* service = dynamic_cast<const ApiError*>(&failure)) {
        const ApiErrorCode code = codeOf(*service);
        output::writeFailureReport(err, json, apiErrorCodeName(code), service->what(),
                                   service->httpStatus());
        return exitStatusForCode(code);
    }
    if (dynamic_cast<const std::invalid_argument*>(&failure) != nullptr) {
        reportUsageError(err, json, failure.what());
        return output::usageExitStatus;
    }
    output::writeFailureReport(err, json, output::internalErrorCode, failure.what());
    return output::internalErrorExitStatus;
}

}  // namespace velmora::velm::application
