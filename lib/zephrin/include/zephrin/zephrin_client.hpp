#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <zephrin/config.hpp>
#include <zephrin/headers.hpp>
#include <zephrin/http_client.hpp>
#include <zephrin/http_request.hpp>
#include <zephrin/http_response.hpp>

namespace zephrin {

/// One request under construction, bound to the client that will send it.
class RequestBuilder {
  public:
    RequestBuilder(std::shared_ptr<HttpClient> client, HttpRequest request);

    /// Sets one header, replacing an entry of exactly this name.
    RequestBuilder& header(const std::string& name, const std::string& value);
    /// Adds every entry whose exact name is not present yet; present entries (the
    /// configuration's default headers, say) keep their values.
    RequestBuilder& headers(const HeaderMap& entries);
    RequestBuilder& body(std::string text);

    /// Sends the request and waits for its response, dumping both when the request asks for it.
    /// Throws only for an unresolved route placeholder while dumping the request.
    HttpResponse execute();

    const HttpRequest& request() const { return request_; }

  private:
    std::shared_ptr<HttpClient> client_;
    HttpRequest request_;
};

/// A small facade over one HttpClient: makes requests carrying the configuration's settings and
/// default headers. The engine is created on first use, so a facade that sends nothing starts no
/// threads.
class ZephrinClient {
  public:
    using ClientFactory =
        std::function<std::shared_ptr<HttpClient>(const std::shared_ptr<ZephrinConfig>&)>;

    /// Sends through an AsyncHttpClient built from `config`.
    explicit ZephrinClient(std::shared_ptr<ZephrinConfig> config);
    /// Sends through the client `factory` makes on first use (tests substitute their own).
    ZephrinClient(std::shared_ptr<ZephrinConfig> config, ClientFactory factory);

    /// Each creates the client if needed (where the engine's start-up errors surface), then a
    /// request from `url` (which may throw the URL errors).
    RequestBuilder get(const std::string& url);
    RequestBuilder post(const std::string& url);
    RequestBuilder put(const std::string& url);
    RequestBuilder patch(const std::string& url);
    RequestBuilder del(const std::string& url);
    RequestBuilder head(const std::string& url);

    const std::shared_ptr<ZephrinConfig>& config() const { return config_; }

  private:
    RequestBuilder builder(RequestMethod method, const std::string& url);
    std::shared_ptr<HttpClient> client();

    std::shared_ptr<ZephrinConfig> config_;
    ClientFactory factory_;
    std::mutex mutex_;
    std::shared_ptr<HttpClient> client_;
};

}  // namespace zephrin
