/*
 * Lets a test run a complete command line in its own process and then inspect what the command
 * did. The test first fills the public members with profiles, tokens, gateways, passwords or
 * transport stubs and then calls run, which parses the arguments, builds an application from
 * dependencies() and turns an escaped standard exception into a RunResult. The callbacks given to
 * the application work on the harness itself, so they use up the queued items and record each call
 * there. That state carries over into the next run on the same harness.
 */
#pragma once

#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "application/cli_application.hpp"
#include "application/port/api_error.hpp"
#include "application/profile_service.hpp"
#include "application/support/fake_http_transport.hpp"
#include "application/support/fake_json_filter.hpp"
#include "application/support/in_memory_stores.hpp"
#include "application/support/mock_gateways.hpp"
#include "cli/command_line.hpp"
#include "cli/completion_script.hpp"
#include "cli/help_text.hpp"
#include "infrastructure/config/replacing_file_writer.hpp"
#include "records/api_result.hpp"
#include "records/auth.hpp"
#include "support/scoped_environment.hpp"

namespace velmora::velm::application::testing {

using velm::testing::ScopedEnvironment;

// Writes its marker and records the address before it throws, so a test can see what was to be
// opened even when `failure` is set.
class RecordingBrowserOpener : public port::BrowserOpener {
  public:
    void open(std::string_view address, std::ostream& progress) override {
        progress << "[browser]\n";
        addresses.emplace_back(address);
        if (failure) throw std::runtime_error(*failure);
    }
    std::vector<std::string> addresses;
    std::optional<std::string> failure;
};

/// What one command left behind: exit status, both output streams and the escaped failure.
struct RunResult {
    // Stays at -1 when an exception escaped, as it is assigned only after a normal return.
    int status = -1;
    std::string out;
    std::string err;
    /// "", "invalid_argument", "api", "runtime" or "logic".
    std::string failureKind;
    std::string failure;
    // Set from an ApiError only; other outcomes leave it at 0.
    int httpStatus = 0;
};

/// An application over in-memory stores, mock gateways, fake transports, a scripted password
/// reader, a sleeper that advances a fake clock and a recording browser opener.
class ApplicationHarness {
  public:
    // Fixes the server address and clears the other variables, so that values from the developer's
    // shell do not change a result.
    ApplicationHarness() {
        environment_.set("VELMORA_SERVER_URL", "https://api.velmora.test");
        for (const char* name : {"VELMORA_ACCESS_TOKEN", "VELMORA_HTTP_TIMEOUT_SECONDS",
                                 "VELMORA_ALLOW_INSECURE_HTTP", "VELM_RELEASE_SERVER_URL"}) {
            environment_.unset(name);
        }
    }

    InMemoryProfileRepository profiles;
    InMemoryCredentialStore credentials;
    InMemoryKeyring keyring;
    // Initialised from the three stores, so it has to be declared after them.
    application::ProfileService profileService{profiles, credentials, keyring};
    infrastructure::config::ReplacingFileWriter fileWriter;

    // Handed out from the front, one per call of the factory, in the order in which addGateway
    // queued them.
    std::deque<std::unique_ptr<port::VelmoraGateway>> pendingGateways;
    std::vector<config::ClientConfig> gatewayConfigs;
    /// What the transports the application asks for answer; a stub left unused fails the test.
    std::shared_ptr<FakeHttpTransport::Script> transportScript =
        std::make_shared<FakeHttpTransport::Script>();
    std::vector<config::ClientConfig> transportConfigs;
    std::deque<std::string> passwords;
    std::vector<std::string> passwordPrompts;
    // The requested milliseconds of each sleep, none of which really waits.
    std::vector<std::int64_t> sleeps;
    // Starts at zero and is moved by the sleeper, so elapsed time is exact: sleeps of 500 and 1500
    // milliseconds put it at 2 seconds.
    std::chrono::steady_clock::time_point clock{};
    /// Moves with `clock`, so that a run's start time tells how long it has been going.
    std::chrono::system_clock::time_point wallClock{};
    /// Absent: the command waits as it does where standard error is no terminal.
    std::shared_ptr<port::WaitConsole> waitConsole;
    std::shared_ptr<RecordingBrowserOpener> browser = std::make_shared<RecordingBrowserOpener>();
    // Set to false to give the application a null opener. It is read when dependencies() is
    // called, so a later change has no effect on that application.
    bool withBrowser = true;

    /// The next gateway the factory hands out, a MockGateways of the families the command may
    /// use; set expectations on it before running.
    template <typename Gateways>
    Gateways& addGateway() {
        auto gateways = std::make_unique<Gateways>();
        // Taken before the pointer moves into the queue, which leaves `gateways` null. The
        // reference dangles as soon as the gateway's later owner destroys it.
        Gateways& added = *gateways;
        pendingGateways.push_back(std::move(gateways));
        return added;
    }

    void addProfile(std::string name, std::string serverUrl,
                    std::optional<std::string> workspace = std::nullopt) {
        profiles.stored.push_back({std::move(name), std::move(serverUrl), std::move(workspace)});
    }

    // Copies waitConsole and the browser pointer as they are at this moment, while the callbacks
    // read the harness through `this` each time they are called. The harness must therefore stay
    // in place for as long as the application uses them.
    ApplicationDependencies dependencies() {
        return ApplicationDependencies{
            .transportFactory = scriptedTransportFactory(transportScript, transportConfigs),
            .gatewayFactory = [this](const config::ClientConfig& config,
                                     std::ostream&) -> std::unique_ptr<port::VelmoraGateway> {
                // Recorded before the queue is checked, so the request shows up even when no
                // gateway is left and the factory returns null.
                gatewayConfigs.push_back(config);
                if (pendingGateways.empty()) return nullptr;
                auto next = std::move(pendingGateways.front());
                pendingGateways.pop_front();
                return next;
            },
            .profileService = profileService,
            .fileWriter = fileWriter,
            .passwordReader =
                [this](std::string_view prompt) {
                    // The prompt is kept even if no password is left and the read fails.
                    passwordPrompts.emplace_back(prompt);
                    if (passwords.empty()) throw std::runtime_error("cannot read password");
                    std::string next = passwords.front();
                    passwords.pop_front();
                    return next;
                },
            .sleeper =
                [this](std::int64_t milliseconds) {
                    // Both clocks advance by the same amount, which keeps durations measured on
                    // either of them equal.
                    sleeps.push_back(milliseconds);
                    clock += std::chrono::milliseconds(milliseconds);
                    wallClock += std::chrono::milliseconds(milliseconds);
                },
            .browserOpener = withBrowser ? browser : nullptr,
            .clock = [this] { return clock; },
            .jsonFilterCompiler = LabellingJsonFilter::compile,
            .waitConsole = waitConsole,
            .wallClock = [this] { return wallClock; },
        };
    }

    // Each call builds a new application over the same harness, so a sequence of commands can be
    // tested as several calls. Parsing happens inside the try block, and a bad command line is
    // thus reported like a failure of the command.
    RunResult run(std::vector<std::string_view> arguments, const std::string& input = "") {
        RunResult result;
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        try {
            const application::ParsedCommand command = cli::parseCommandLine(arguments);
            CliApplication application(dependencies());
            result.status = application.run(command, in, out, err);
        } catch (const ApiError& error) {
            result.failureKind = "api";
            result.failure = error.what();
            result.httpStatus = error.httpStatus();
        } catch (const std::invalid_argument& error) {
            // This handler has to come before the one for std::logic_error, the base class of
            // std::invalid_argument. In the other order a bad argument would be reported as
            // "logic".
            result.failureKind = "invalid_argument";
            result.failure = error.what();
        } catch (const std::logic_error& error) {
            result.failureKind = "logic";
            result.failure = error.what();
        } catch (const std::exception& error) {
            // Takes whatever else derives from std::exception, so the kind "runtime" is not
            // limited to std::runtime_error.
            result.failureKind = "runtime";
            result.failure = error.what();
        }
        // Collected after the handlers, so that output written before a failure is kept.
        result.out = out.str();
        result.err = err.str();
        return result;
    }

  private:
    ScopedEnvironment environment_;
};

/// A signed-in default profile, with `workspace` active unless it is absent.
inline void signIn(ApplicationHarness& harness,
                   std::optional<std::string> workspace = std::string("ws-1")) {
    harness.addProfile("default", "https://api.velmora.test", std::move(workspace));
    // Stored under the name of the profile added above; the two strings must stay the same.
    harness.credentials.tokens["default"] = "tok-access-1";
}

/// `arguments` followed by `extra`: one command line per case of a table.
inline std::vector<std::string_view> with(std::vector<std::string_view> arguments,
                                          const std::vector<std::string_view>& extra) {
    // Works on its own copy, so the caller's base list can be reused for the next case. The result
    // holds views, and the texts behind them must outlive it.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

inline records::User sampleUser() {
    return {"u-1", "Ada Lovelace", "ada@example.com", "ada.l"};
}

// The default token differs from the one signIn stores, so a test can tell a new session from the
// one already held.
inline records::AuthSession sampleSession(std::string token = "tok-secret-1") {
    return {sampleUser(), std::move(token)};
}

}  // namespace velmora::velm::application::testing
