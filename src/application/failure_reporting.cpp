#include "application/failure_reporting.hpp"

#include <stdexcept>

#include "output/failure_report.hpp"

namespace velmora::velm::application {

void reportUsageError(std::ostream& err, bool json, std::string_view message) {
    output::writeFailureReport(err, json, output::invalidArgumentCode, message);
}

int reportEscapedFailure(const std::exception& failure, bool json, std::ostream& err) {
    if (dynamic_cast<const std::invalid_argument*>(&failure) != nullptr) {
        reportUsageError(err, json, failure.what());
        return output::usageExitStatus;
    }
    output::writeFailureReport(err, json, output::internalErrorCode, failure.what());
    return output::internalErrorExitStatus;
}

int reportServiceFailure(const ApiError& failure, bool json, std::ostream& err) {
    const ApiErrorCode code = codeOf(failure);
    output::writeFailureReport(err, json, apiErrorCodeName(code), failure.what(),
                               failure.httpStatus());
    return exitStatusForCode(code);
}

}  // namespace velmora::velm::application
