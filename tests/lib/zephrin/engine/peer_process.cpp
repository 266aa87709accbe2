#include "peer_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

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
