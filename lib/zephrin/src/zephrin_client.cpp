#include <zephrin/async_http_client.hpp>
#include <zephrin/zephrin_client.hpp>

namespace zephrin {

ZephrinClient::ZephrinClient(std::shared_ptr<ZephrinConfig> config)
    : ZephrinClient(std::move(config), [](const std::shared_ptr<ZephrinConfig>& settings) {
          return std::make_shared<AsyncHttpClient>(settings);
      }) {}

ZephrinClient::ZephrinClient(std::shared_ptr<ZephrinConfig> config, ClientFactory factory)
    : config_(config ? std::move(config) : std::make_shared<ZephrinConfig>()),
      factory_(std::move(factory)) {}

std::shared_ptr<HttpClient> ZephrinClient::client() {
    std::lock_guard lock(mutex_);
    if (!client_) {
        client_ = factory_(config_);
    }
    return client_;
}

RequestBuilder ZephrinClient::builder(RequestMethod method, const std::string& url) {
    std::shared_ptr<HttpClient> shared = client();
    HttpRequest request(method, url);
    request.timeoutMs = config_->timeoutMs();
    request.proxy = config_->proxy();
    request.followRedirects = config_->followRedirects();
    request.maxRedirects = config_->maxRedirects();
    request.logger = config_->logger();
    request.logRequest = config_->logRequests();
    request.logResponse = config_->logResponses();
    for (const auto& [name, value] : config_->defaultHeaders()) {
        request.headers[name] = value;
    }
    return RequestBuilder(std::move(shared), std::move(request));
}

RequestBuilder ZephrinClient::get(const std::string& url) {
    return builder(RequestMethod::GET, url);
}

RequestBuilder ZephrinClient::post(const std::string& url) {
    return builder(RequestMethod::POST, url);
}

RequestBuilder ZephrinClient::put(const std::string& url) {
    return builder(RequestMethod::PUT, url);
}

RequestBuilder ZephrinClient::patch(const std::string& url) {
    return builder(RequestMethod::PATCH, url);
}

RequestBuilder ZephrinClient::del(const std::string& url) {
    return builder(RequestMethod::DELETE, url);
}

RequestBuilder ZephrinClient::head(const std::string& url) {
    return builder(RequestMethod::HEAD, url);
}

}  // namespace zephrin
