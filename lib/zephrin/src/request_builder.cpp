#include <zephrin/dumps.hpp>
#include <zephrin/zephrin_client.hpp>

namespace zephrin {

RequestBuilder::RequestBuilder(std::shared_ptr<HttpClient> client, HttpRequest request)
    : client_(std::move(client)), request_(std::move(request)) {}

RequestBuilder& RequestBuilder::header(const std::string& name, const std::string& value) {
    request_.headers[name] = value;
    return *this;
}

RequestBuilder& RequestBuilder::headers(const HeaderMap& entries) {
    for (const auto& [name, value] : entries) {
        request_.headers.try_emplace(name, value);
    }
    return *this;
}

RequestBuilder& RequestBuilder::body(std::string text) {
    request_.body = std::move(text);
    return *this;
}

HttpResponse RequestBuilder::execute() {
    if (request_.logRequest) {
        logRequestDump(request_);
    }
    // The request stays with the builder so that the response dump can use its logger.
    HttpResponse response = client_->execute(request_);
    if (request_.logResponse) {
        logResponseDump(request_, response);
    }
    return response;
}

}  // namespace zephrin
