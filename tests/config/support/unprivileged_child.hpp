#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace velmora::velm::testing {

/// Runs `action` in a forked child that cannot bypass file permissions (root drops to the
/// "nobody" user first) and returns the exception message it ended with, or "" when it
/// returned normally. Permission checks are meaningless for root, which the CI runs as.
inline std::string failureInUnprivilegedChild(const std::function<void()>& action) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "pipe failed";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string message;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            message = "cannot drop privileges";
        } else {
            try {
                action();
            } catch (const std::exception& error) {
                message = error.what();
            }
        }
        const ssize_t written = ::write(channel[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string message;
    char buffer[512];
    ssize_t count = 0;
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        message.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return message;
}

}  // namespace velmora::velm::testing
