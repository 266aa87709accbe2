#include "peer_process.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zephrin::test {

namespace {

std::vector<char*> toArgv(const std::vector<std::string>& argv) {
    std::vector<char*> result;
    for (const auto& argument : argv) {
        result.push_back(const_cast<char*>(argument.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

PeerProcess::PeerProcess(const std::vector<std::string>& argv, bool captureStdout) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    if (captureStdout) {
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    auto arguments = toArgv(argv);
    const int result =
        ::posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    stdinFd = input[1];
    stdoutFd = output[0];
    if (result != 0) {
        pid = -1;
        stop();
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

PeerProcess::~PeerProcess() {
    stop();
}

std::string PeerProcess::readLine() {
    std::string line;
    char c = 0;
    while (::read(stdoutFd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

void PeerProcess::stop() {
    if (stdinFd >= 0) {
        ::close(stdinFd);
        stdinFd = -1;
    }
    if (pid > 0) {
        ::kill(-pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    if (stdoutFd >= 0) {
        ::close(stdoutFd);
        stdoutFd = -1;
    }
}

TestServer::TestServer()
    : process({"python3", std::string(VELM_SOURCE_DIR) + "/tests/peers/http_server.py"}) {
    port_ = std::atoi(process.readLine().c_str());
    if (port_ <= 0) {
        throw std::runtime_error("test server did not report its port");
    }
}

std::string TestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int freeLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

bool waitForListener(int port) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool connected =
            ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);
        if (connected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {
int countEntries(const char* directory) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++count;
    }
    return count;
}
}  // namespace

int countOpenDescriptors() {
    return countEntries("/proc/self/fd");
}

int countThreads() {
    return countEntries("/proc/self/task");
}

int runCommand(const std::vector<std::string>& argv) {
    auto arguments = toArgv(argv);
    pid_t child = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int result =
        ::posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const std::string& program) {
    return runCommand({"sh", "-c", "command -v " + program}) == 0;
}

std::string makeTempDirectory() {
    std::string pattern = std::filesystem::temp_directory_path() / "zephrin-engine-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

void removeDirectory(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace zephrin::test
