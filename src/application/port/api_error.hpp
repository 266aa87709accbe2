#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::velm::application {

/// A service reply outside 200-299 (status 0 when the exchange itself failed).
class ApiError : public std::runtime_error {
  public:
    ApiError(const std::string& message, int httpStatus, std::string responseBody,
             bool withoutAnswer = false)
        : std::runtime_error(message),
          httpStatus_(httpStatus),
          responseBody_(std::move(responseBody)),
          withoutAnswer_(withoutAnswer) {}

    int httpStatus() const noexcept { return httpStatus_; }
    const std::string& responseBody() const noexcept { return responseBody_; }

    /// True when the service itself gave no answer: the exchange failed or ran out of time here,
    /// or a proxy or gateway in between answered 502, 503 or 504 in its place without saying
    /// when to come back. Asking again later may well succeed.
    bool withoutAnswer() const noexcept { return withoutAnswer_; }

  private:
    int httpStatus_;
    std::string responseBody_;
    bool withoutAnswer_;
};

/// The code names under which failures are reported.
enum class ApiErrorCode {
    Unauthenticated,
    Forbidden,
    NotFound,
    Conflict,
    ApiError,
    InvalidArgument,
    InternalError,
};

constexpr ApiErrorCode apiErrorCodeForStatus(int httpStatus) noexcept {
    switch (httpStatus) {
        case 401:
            return ApiErrorCode::Unauthenticated;
        case 403:
            return ApiErrorCode::Forbidden;
        case 404:
            return ApiErrorCode::NotFound;
        case 409:
        case 412:
            return ApiErrorCode::Conflict;
        default:
            return ApiErrorCode::ApiError;
    }
}

constexpr std::string_view apiErrorCodeName(ApiErrorCode code) noexcept {
    switch (code) {
        case ApiErrorCode::Unauthenticated:
            return "UNAUTHENTICATED";
        case ApiErrorCode::Forbidden:
            return "FORBIDDEN";
        case ApiErrorCode::NotFound:
            return "NOT_FOUND";
        case ApiErrorCode::Conflict:
            return "CONFLICT";
        case ApiErrorCode::ApiError:
            return "API_ERROR";
        case ApiErrorCode::InvalidArgument:
            return "INVALID_ARGUMENT";
        case ApiErrorCode::InternalError:
            return "INTERNAL_ERROR";
    }
    return "INTERNAL_ERROR";
}

/// The process exit status a failure with this code ends in.
constexpr int exitStatusForCode(ApiErrorCode code) noexcept {
    switch (code) {
        case ApiErrorCode::Unauthenticated:
            return 3;
        case ApiErrorCode::Forbidden:
            return 4;
        case ApiErrorCode::NotFound:
            return 5;
        case ApiErrorCode::Conflict:
            return 6;
        case ApiErrorCode::InvalidArgument:
            return 2;
        case ApiErrorCode::ApiError:
        case ApiErrorCode::InternalError:
            return 1;
    }
    return 1;
}

inline ApiErrorCode codeOf(const ApiError& error) noexcept {
    return apiErrorCodeForStatus(error.httpStatus());
}

}  // namespace velmora::velm::application
