#pragma once

#include <optional>

#include "application/port/api_error.hpp"
#include "application/port/http_transport.hpp"

namespace velmora::velm::application::port {

/// What came back for a request sent as given: the answer whatever its status, and the failure
/// velm reports for it when it is one.
struct ApiCallResult {
    HttpTransportResponse response;
    std::optional<ApiError> failure;
};

/// Requests no command covers, sent to the profile's server with its token and settings.
class ApiCallGateway {
  public:
    virtual ~ApiCallGateway() = default;

    /// "Accept" and, with a body, "Content-Type" default to JSON unless the request sets them.
    virtual ApiCallResult call(const HttpTransportRequest& request) = 0;
};

}  // namespace velmora::velm::application::port
