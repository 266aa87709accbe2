#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "loopback_server.hpp"

namespace zephrin::test {
namespace {

/// Winsock must be started before a test's first socket call, which may come before any client
/// exists; it stays started for the life of the test program.
void startWinsock() {
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) {
        throw std::runtime_error("WSAStartup failed");
    }
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

std::vector<int> serverPorts() {
    std::vector<int> ports;
    if (const char* listed = std::getenv("VELM_TEST_HTTP_SERVER_PORTS")) {
        std::istringstream words(listed);
        for (int port = 0; words >> port;) {
            ports.push_back(port);
        }
    }
    return ports;
}

}  // namespace

const int kConnectionRefusedCode = WSAECONNREFUSED;
const int kConnectionResetCode = WSAECONNRESET;

TestServer::TestServer() {
    static const std::vector<int> ports = serverPorts();
    static std::atomic<std::size_t> next{0};
    if (ports.size() < 2) {
        throw std::runtime_error(
            "VELM_TEST_HTTP_SERVER_PORTS must name the ports of two running "
            "tests/peers/http_server.py");
    }
    port_ = ports[next++ % ports.size()];
}

std::string TestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int freeLoopbackPort() {
    startWinsock();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = loopback(0);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(socket);
    return ntohs(address.sin_port);
}

bool waitForListener(int port) {
    startWinsock();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const sockaddr_in address = loopback(port);
        const bool connected =
            ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::closesocket(socket);
        if (connected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace zephrin::test
