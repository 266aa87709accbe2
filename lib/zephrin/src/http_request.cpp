#include <zephrin/http_request.hpp>
#include <zephrin/url.hpp>

namespace zephrin {

HttpRequest::HttpRequest(RequestMethod method, std::string url)
    : method(method), url(normalizeUrl(url)) {
    ParsedUrl parsed = parseUrl(this->url);
    host = std::move(parsed.host);
    port = parsed.port;
    path = std::move(parsed.path);
    secure = parsed.secure;
}

}  // namespace zephrin
