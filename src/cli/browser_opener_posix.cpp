#include "cli/browser_opener_posix.hpp"

#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace velmora::velm::platform {
namespace {

constexpr char kDefaultHandler[] = "xdg-open";

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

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
    throw std::runtime_error("cannot open the browser; set VELM_BROWSER to a browser command");
}

}  // namespace

bool isStrictUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0) {
            return false;
        }
        if (lead < 0x80U) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80U;
        unsigned char high = 0xBFU;
        if (lead >= 0xC2U && lead <= 0xDFU) {
            length = 2;
        } else if (lead >= 0xE0U && lead <= 0xEFU) {
            length = 3;
            if (lead == 0xE0U) {
                low = 0xA0U;  // overlong below U+0800
            } else if (lead == 0xEDU) {
                high = 0x9FU;  // UTF-16 surrogates
            }
        } else if (lead >= 0xF0U && lead <= 0xF4U) {
            length = 4;
            if (lead == 0xF0U) {
                low = 0x90U;  // overlong below U+10000
            } else if (lead == 0xF4U) {
                high = 0x8FU;  // above U+10FFFF
            }
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(static_cast<unsigned char>(text[i + k]))) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

void PlatformBrowserOpener::open(std::string_view address, std::ostream& progress) {
    const char* configured = std::getenv("VELM_BROWSER");
    const std::string command =
        configured != nullptr && *configured != '\0' ? configured : kDefaultHandler;
    progress << "Opening Velmora login in your browser...\n" << std::flush;
    if (!isStrictUtf8(address) || !isStrictUtf8(command)) {
        throw std::runtime_error("cannot open the browser; the login address is not valid UTF-8");
    }
    launch(command, std::string(address));
}

void PlatformBrowserOpener::launch(const std::string& command, const std::string& address) {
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

}  // namespace velmora::velm::platform
