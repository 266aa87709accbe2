#include <zephrin/codec.hpp>

namespace zephrin {

std::string serializeRequest(const HttpRequest& request) {
    std::string wire;
    wire.reserve(256 + request.path.size() + request.body.size());
    wire.append(methodToken(request.method)).append(" ");
    // Through a proxy, a plain request names its whole target; an HTTPS one goes through a
    // tunnel and looks as it would without the proxy.
    const bool viaProxy = request.proxy && !request.secure;
    if (viaProxy) {
        wire.append("http://").append(request.host);
        if (request.port != 80) wire.append(":").append(std::to_string(request.port));
    }
    wire.append(request.path).append(" HTTP/1.1\r\n");
    // Servers that route or build links from Host need the port unless it is the scheme's own.
    wire.append("Host: ").append(request.host);
    if (request.port != (request.secure ? 443 : 80)) {
        wire.append(":").append(std::to_string(request.port));
    }
    wire.append("\r\n");
    if (!hasHeader(request.headers, "Connection")) wire.append("Connection: keep-alive\r\n");
    for (const auto& [name, value] : request.headers) {
        wire.append(name).append(": ").append(value).append("\r\n");
    }
    if (!request.body.empty() && !hasHeader(request.headers, "Content-Length")) {
        wire.append("Content-Length: ").append(std::to_string(request.body.size())).append("\r\n");
    }
    if (viaProxy && !request.proxy->authorization.empty()) {
        wire.append("Proxy-Authorization: ").append(request.proxy->authorization).append("\r\n");
    }
    wire.append("\r\n").append(request.body);
    return wire;
}

}  // namespace zephrin
