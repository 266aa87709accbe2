#include <zephrin/http_client.hpp>

namespace zephrin {

HttpResponse HttpClientBase::execute(HttpRequest request) {
    return executeAsync(std::move(request)).get();
}

std::future<HttpResponse> HttpClientBase::executeAsync(HttpRequest request) {
    // Shared so that the promise dies, breaking the future, if the engine drops the completion.
    auto promise = std::make_shared<std::promise<HttpResponse>>();
    std::future<HttpResponse> future = promise->get_future();
    executeWithCallback(std::move(request), [promise](HttpResponse response) {
        promise->set_value(std::move(response));
    });
    return future;
}

HttpResponse HttpClientBase::perform(HttpRequest request) {
    return execute(std::move(request));
}

void HttpClientBase::executeWithCallback(HttpRequest request, ResponseCallback callback) {
    performHttpRequest(std::move(request),
                       std::make_shared<detail::RequestCompletion>(std::move(callback)));
}

}  // namespace zephrin
