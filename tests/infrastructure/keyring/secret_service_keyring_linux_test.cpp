#include "infrastructure/keyring/secret_service_keyring.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/scoped_environment.hpp"

namespace velmora::velm::infrastructure::keyring {
namespace {

using application::port::KeyringEntry;
using application::port::KeyringUnavailable;

std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const KeyringUnavailable& failure) {
        return failure.what();
    }
    return "";
}

// Every operation, so that each one is seen to fail rather than fall back.
std::vector<std::function<void(SecretServiceKeyring&)>> operations() {
    const KeyringEntry entry{"default", "https://api.velmora.test"};
    return {
        [entry](SecretServiceKeyring& keyring) { keyring.loadToken(entry); },
        [entry](SecretServiceKeyring& keyring) { keyring.saveToken(entry, "tok-secret"); },
        [](SecretServiceKeyring& keyring) { keyring.removeToken("default"); },
    };
}

TEST(SecretServiceKeyring, WithoutLibsecretEveryCallSaysNoKeyringIsAvailable) {
    SecretServiceKeyring keyring("libsecret-missing-for-velm.so.0");
    for (const auto& operation : operations()) {
        const std::string failure = failureOf([&] { operation(keyring); });
        EXPECT_EQ(
            failure.rfind("no system keyring is available: libsecret-missing-for-velm.so.0", 0), 0U)
            << failure;
    }
}

TEST(SecretServiceKeyring, WithoutASessionBusEveryCallFailsAtOnce) {
    if (void* library = dlopen(SecretServiceKeyring::kLibrary, RTLD_NOW | RTLD_LOCAL)) {
        dlclose(library);
    } else {
        GTEST_SKIP() << "libsecret is not installed (scripts/deps.sh installs libsecret-1-0)";
    }
    // No bus address, no display to start one for, and a runtime directory without a bus.
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("velm-no-bus-" + std::to_string(getpid()));
    std::filesystem::create_directories(runtime);
    velm::testing::ScopedEnvironment environment;
    environment.unset("DBUS_SESSION_BUS_ADDRESS");
    environment.unset("DISPLAY");
    environment.set("XDG_RUNTIME_DIR", runtime.string());

    SecretServiceKeyring keyring;
    for (const auto& operation : operations()) {
        const auto started = std::chrono::steady_clock::now();
        const std::string failure = failureOf([&] { operation(keyring); });
        EXPECT_EQ(failure.rfind("no system keyring is available: ", 0), 0U) << failure;
        EXPECT_LT(std::chrono::steady_clock::now() - started, SecretServiceKeyring::kDeadline);
    }
    std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace velmora::velm::infrastructure::keyring
