// Shows a fault of wine's server (Debian 12's wine 8.0) outside velm: a thread that waits for a
// connected socket with select, the socket in both the read and the except set, against a peer
// outside wine that reads the request and resets the connection. Now and then the reset lands
// between the server's looks at the socket's two entries of one wait; the server then
// completes the wait at its timeout with an entry marked ready, asserts in complete_async_poll
// and aborts, and every process of the prefix hangs. Waiting with one WSAPoll entry per socket
// never trips it. See wine-socket-wait-probe.sh, which builds and runs this.
//
//   wine_socket_wait_probe.exe select|poll <seconds> <threads> <port of a resetting peer>
#include <winsock2.h>
// (kept apart so that include sorting leaves the order alone)
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> stopping{false};
std::atomic<long> exchanges{0};

/// Waits as the engine's waiting caller did: the socket in the read and the except set.
bool waitWithSelect(SOCKET socket, int timeoutMs) {
    fd_set readable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(socket, &readable);
    FD_SET(socket, &failed);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(0, &readable, nullptr, &failed, &limit) > 0;
}

/// Waits as it does now: one entry for the socket.
bool waitWithPoll(SOCKET socket, int timeoutMs) {
    WSAPOLLFD entry{};
    entry.fd = socket;
    entry.events = POLLRDNORM;
    return ::WSAPoll(&entry, 1, timeoutMs) > 0;
}

void exchange(bool useSelect, int port) {
    const auto wait = useSelect ? waitWithSelect : waitWithPoll;
    while (!stopping) {
        const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<u_short>(port));
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "cannot connect to port %d: %d\n", port, ::WSAGetLastError());
            std::exit(2);
        }
        u_long nonBlocking = 1;
        ::ioctlsocket(socket, FIONBIO, &nonBlocking);
        const char request[] = "GET /reset HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(socket, request, static_cast<int>(std::strlen(request)), 0);
        // Short looks first, then a wait with a timeout: the timeout is what fires on an entry
        // the server marked ready without completing the wait.
        for (int round = 0; round < 20 && !stopping; ++round) {
            if (wait(socket, round < 10 ? 0 : 100)) {
                char buffer[256];
                if (::recv(socket, buffer, sizeof buffer, 0) <= 0) {
                    break;
                }
            }
        }
        ::closesocket(socket);
        ++exchanges;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "select") != 0 && std::strcmp(argv[1], "poll") != 0)) {
        std::fprintf(stderr, "usage: %s select|poll <seconds> <threads> <port>\n", argv[0]);
        return 2;
    }
    const bool useSelect = std::strcmp(argv[1], "select") == 0;
    const int seconds = std::atoi(argv[2]);
    const int threads = std::atoi(argv[3]);
    const int port = std::atoi(argv[4]);
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(exchange, useSelect, port);
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stopping = true;
    for (auto& worker : workers) {
        worker.join();
    }
    std::printf("%s: %ld exchanges in %d s\n", argv[1], exchanges.load(), seconds);
    return 0;
}
