// Following 3xx responses: the decision, the follow-up request, and its dispatch.
#include <string>

#include "engine.hpp"
#include "zephrin/redirect.hpp"

namespace zephrin {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

/// Headers that identify the caller to one origin and must not be handed to another.
bool isCredentialHeader(const std::string& lowerName) {
    return lowerName == "authorization" || lowerName == "proxy-authorization" ||
           lowerName == "cookie" || lowerName.find("token") != std::string::npos;
}

std::string redirectTarget(const HttpRequest& redirected, const std::string& location) {
    if (startsWith(location, "http://") || startsWith(location, "https://")) {
        return location;
    }
    std::string target = redirected.secure ? "https://" : "http://";
    target += redirected.host;
    if (redirected.port != (redirected.secure ? 443 : 80)) {
        target += ':';
        target += std::to_string(redirected.port);
    }
    // Relative locations are joined to the root, not to the redirected request's path.
    if (!location.empty() && location.front() != '/') {
        target += '/';
    }
    target += location;
    return target;
}

}  // namespace

bool shouldFollowRedirect(const HttpRequest& request, const HttpResponse& response,
                          std::int32_t redirectCount) {
    return request.followRedirects && response.statusCode >= 300 && response.statusCode <= 399 &&
           redirectCount < request.maxRedirects && !response.getHeader("location").empty();
}

HttpRequest buildFollowUpRequest(const HttpRequest& redirected, const HttpResponse& response) {
    const std::string target = redirectTarget(redirected, response.getHeader("location"));
    const int status = response.statusCode;
    RequestMethod method = redirected.method;
    if ((status == 301 || status == 302 || status == 303) && method != RequestMethod::HEAD) {
        method = RequestMethod::GET;
    }
    HttpRequest next(method, target);
    next.timeoutMs = redirected.timeoutMs;
    next.followRedirects = redirected.followRedirects;
    next.maxRedirects = redirected.maxRedirects;
    next.logger = redirected.logger;
    next.logRequest = redirected.logRequest;
    next.logResponse = redirected.logResponse;
    next.proxy = redirected.proxy;

    const bool sameOrigin = next.secure == redirected.secure &&
                            equalsIgnoreCase(next.host, redirected.host) &&
                            next.port == redirected.port;
    for (const auto& [name, value] : redirected.headers) {
        const std::string lower = toLowerAscii(name);
        if (lower == "host" || lower == "connection" || lower == "content-length") {
            continue;
        }
        if (!sameOrigin && isCredentialHeader(lower)) {
            continue;
        }
        next.headers[name] = value;
    }
    if (method != RequestMethod::GET && method != RequestMethod::HEAD && !redirected.body.empty()) {
        next.body = redirected.body;
    }
    return next;
}

namespace detail {

void Engine::handleCompletedRequest(const Context& context, HttpResponse response) {
    if (!shouldFollowRedirect(context->request, response, context->redirectCount)) {
        context->completion->complete(std::move(response));
        return;
    }
    std::optional<HttpRequest> next;
    try {
        next.emplace(buildFollowUpRequest(context->request, response));
    } catch (const std::exception& error) {
        context->completion->complete(
            HttpResponse::failure(std::string("Failed to follow redirect: ") + error.what()));
        return;
    }
    auto task = [this, context, next = std::move(*next)]() mutable {
        followRedirect(context, std::move(next));
    };
    if (!runFollowUp(context, std::move(task))) {
        context->completion->complete(
            HttpResponse::failure("DNS resolver queue is full during redirect"));
    }
}

void Engine::followRedirect(const Context& redirected, HttpRequest next) {
    try {
        auto connection = acquire(next, redirected->deadline);
        if (!connection) {
            throw std::runtime_error("Failed to acquire connection for redirect");
        }
        auto context =
            std::make_shared<RequestContext>(std::move(next), redirected->completion,
                                             redirected->redirectCount + 1, redirected->deadline);
        context->caller = redirected->caller;
        dispatch(connection, context);
    } catch (const RequestFailure& failure) {
        redirected->completion->complete(
            HttpResponse::failure(std::string("Failed to follow redirect: ") + failure.what(),
                                  failure.cause, failure.reason));
    } catch (const DeadlinePassed&) {
        redirected->completion->complete(HttpResponse::timeout(redirected->timeoutMs));
    } catch (const std::exception& error) {
        redirected->completion->complete(
            HttpResponse::failure(std::string("Failed to follow redirect: ") + error.what()));
    }
}

}  // namespace detail
}  // namespace zephrin
