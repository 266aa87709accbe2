#include "tls_test_peer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zephrin::testing {

namespace {

namespace fs = std::filesystem;

struct PkiDirectory {
    std::string path;

    PkiDirectory() {
        std::string pattern = (fs::temp_directory_path() / "velm-tls-pki-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        path = pattern;
        const std::string script = std::string(VELM_SOURCE_DIR) + "/tests/peers/tls/make_certs.sh";
        const std::string command = "bash '" + script + "' '" + path + "'";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("make_certs.sh failed");
        }
    }

    ~PkiDirectory() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& testPkiDirectory() {
    static const PkiDirectory directory;
    return directory.path;
}

std::string pkiFile(const std::string& name) {
    return testPkiDirectory() + "/" + name;
}

OpenSslServer::OpenSslServer(const std::string& certificate,
                             const std::vector<std::string>& extraArguments) {
    std::vector<std::string> arguments = {"openssl", "s_server",
                                          "-accept", "127.0.0.1:0",
                                          "-cert",   pkiFile(certificate + ".pem"),
                                          "-key",    pkiFile(certificate + ".key"),
                                          "-www"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const int spawned = posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
    if (spawned != 0) {
        ::close(output_);
        throw std::runtime_error("cannot start openssl s_server");
    }

    // s_server announces "ACCEPT 127.0.0.1:<port>" once it listens.
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{output_, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        seen.append(chunk, static_cast<std::size_t>(n));
        const auto at = seen.find("ACCEPT 127.0.0.1:");
        const auto end = at == std::string::npos ? at : seen.find('\n', at);
        if (end != std::string::npos) {
            port_ = std::stoi(seen.substr(at + 17, end - at - 17));
            return;
        }
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ::close(output_);
    throw std::runtime_error("openssl s_server did not start: " + seen);
}

OpenSslServer::~OpenSslServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    ::close(output_);
}

LoopbackSocket::LoopbackSocket(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd_);
        throw std::runtime_error("connect failed");
    }
    pollfd pfd{fd_, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (poll(&pfd, 1, 5000) != 1 || getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
        error != 0) {
        ::close(fd_);
        throw std::runtime_error("connect did not complete");
    }
}

LoopbackSocket::~LoopbackSocket() {
    ::close(fd_);
}

void waitForReadiness(int fd) {
    // The connection does not say which direction it waits for, just as it does not tell the
    // engine; readable, or a short pause, is enough to make progress on loopback.
    pollfd pfd{fd, POLLIN, 0};
    poll(&pfd, 1, 20);
}

bool driveHandshake(SSLConnection& connection, int fd, const std::string& host,
                    std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (connection.handshake(SocketHandle::fromDescriptor(fd), host)) {
            return true;
        }
        if (connection.state() != SSLState::Handshaking) {
            return false;
        }
        waitForReadiness(fd);
    }
    return false;
}

}  // namespace zephrin::testing
