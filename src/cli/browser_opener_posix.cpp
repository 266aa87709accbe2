#include "cli/browser_opener.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace velmora::velm::platform {
namespace {

constexpr char kDefaultHandler[] = "xdg-open";

/// Closes the spawn's file actions whatever way the launch ends.
class SpawnFileActions {
  public:
    SpawnFileActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnFileActions() {
        if (ok_) {
            posix_spawn_file_actions_destroy(&actions_);
        }
    }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

[[noreturn]] void throwCannotOpen() {
    throw std::runtime_error(std::string(kCannotOpenBrowser));
}

// Starts `command` with `address` as its one argument, never through a shell.
void launch(const std::string& command, const std::string& address) {
    SpawnFileActions actions;
    if (!actions.ok()) {
        throwCannotOpen();
    }
    // The browser must not read our input or write into our results, and it must not inherit
    // the connections this process still has open.
    if (posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0 ||
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) !=
            0 ||
        posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) != 0) {
        throwCannotOpen();
    }
    std::string program = command;
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), actions.get(), nullptr, argv, environ) != 0) {
        throwCannotOpen();
    }
}

}  // namespace

void PlatformBrowserOpener::open(std::string_view address, std::ostream& progress) {
    const char* configured = std::getenv("VELM_BROWSER");
    const std::string command =
        configured != nullptr && *configured != '\0' ? configured : kDefaultHandler;
    progress << kOpeningBrowser << std::flush;
    if (!isStrictUtf8(address) || !isStrictUtf8(command)) {
        throw std::runtime_error(std::string(kAddressNotUtf8));
    }
    launch(command, std::string(address));
}

}  // namespace velmora::velm::platform
