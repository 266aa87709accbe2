#pragma once

// A minimal in-process HTTP/1.1 peer on 127.0.0.1 for the engine's benchmarks: one thread per
// connection, keep-alive, and a fixed answer per request path. It exists so that the
// benchmarks measure the client, not a server written in another language.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zephrin::bench {

class LoopbackHttpPeer {
  public:
    LoopbackHttpPeer() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 128);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackHttpPeer() {
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        acceptor.join();
        ::close(listener);
        std::lock_guard lock(mutex);
        for (const int socket : connections) {
            ::shutdown(socket, SHUT_RDWR);
        }
        for (auto& worker : workers) {
            worker.join();
        }
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    /// A chunked body of `chunks` chunks of `chunkSize` bytes each.
    static std::string chunkedResponse(std::size_t chunks, std::size_t chunkSize) {
        std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        char sizeLine[32];
        std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", chunkSize);
        const std::string data(chunkSize, 'c');
        for (std::size_t i = 0; i < chunks; ++i) {
            response += sizeLine;
            response += data;
            response += "\r\n";
        }
        return response + "0\r\n\r\n";
    }

  private:
    void acceptLoop() {
        while (!stopping) {
            const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) {
                return;
            }
            const int on = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            std::lock_guard lock(mutex);
            connections.push_back(socket);
            workers.emplace_back([this, socket] { serve(socket); });
        }
    }

    void serve(int socket) {
        static const std::string small =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 27\r\n\r\n"
            "{\"id\":\"p-1\",\"name\":\"web\"}  ";
        static const std::string chunked = chunkedResponse(4096, 256);
        std::string buffer;
        char data[16384];
        for (;;) {
            const auto end = buffer.find("\r\n\r\n");
            if (end == std::string::npos) {
                const auto got = ::recv(socket, data, sizeof data, 0);
                if (got <= 0) {
                    break;
                }
                buffer.append(data, static_cast<std::size_t>(got));
                continue;
            }
            const bool wantsChunked = buffer.compare(0, 13, "GET /chunked ") == 0;
            buffer.erase(0, end + 4);
            const std::string& answer = wantsChunked ? chunked : small;
            if (::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) {
                break;
            }
        }
        ::close(socket);
    }

    int listener = -1;
    int port_ = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex mutex;
    std::vector<int> connections;
    std::vector<std::thread> workers;
};

}  // namespace zephrin::bench
