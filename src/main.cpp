// The one place where the real adapters meet the application: parses the command line, wires
// files, HTTP and console, runs one command and turns its outcome into the exit status.

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "application/cli_application.hpp"
#include "application/completion_names.hpp"
#include "application/profile_service.hpp"
#include "cli/browser_opener.hpp"
#include "cli/builtin_commands.hpp"
#include "cli/completion_command.hpp"
#include "cli/completion_script.hpp"
#include "cli/console.hpp"
#include "cli/detached_process.hpp"
#include "cli/help_text.hpp"
#include "cli/password_reader.hpp"
#include "cli/program_entry.hpp"
#include "cli/sleeper.hpp"
#include "cli/terminal_wait_console.hpp"
#include "infrastructure/config/file_credential_store.hpp"
#include "infrastructure/config/file_name_cache.hpp"
#include "infrastructure/config/file_profile_repository.hpp"
#include "infrastructure/config/private_cache_file.hpp"
#include "infrastructure/config/replacing_file_writer.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "infrastructure/http/service_transport.hpp"
#include "infrastructure/jq/jq_filter.hpp"
#include "infrastructure/keyring/platform_keyring.hpp"
#include "output/failure_report.hpp"

namespace {

namespace velm = velmora::velm;
namespace cli = velmora::velm::cli;
namespace output = velmora::velm::output;
namespace application = velmora::velm::application;

std::unique_ptr<application::port::VelmoraGateway> makeGateway(
    const velm::config::ClientConfig& config, std::ostream& diagnostics) {
    return std::make_unique<velm::infrastructure::http::HttpVelmoraGateway>(
        velm::infrastructure::http::makeServiceTransport(config, diagnostics));
}

// A refresh runs detached from the shell and may take longer than a Tab's answer.
constexpr std::chrono::milliseconds kRefreshDeadline{10'000};

// The hidden command behind the completion scripts. It reads the profiles and the token file but
// writes no file except the name cache, asks no keyring and never writes to stderr: whatever
// fails, the answer is what the catalogue alone offers, with status 0.
int answerCompletionRequest(std::span<const std::string_view> arguments) {
    const std::optional<cli::CompletionRequest> request = cli::readCompletionRequest(arguments);
    const bool refresh = request && !request->shell;
    std::optional<velm::infrastructure::config::FileProfileRepository> profiles;
    std::optional<velm::infrastructure::config::FileCredentialStore> credentials;
    std::optional<application::ProfileService> profileService;
    std::optional<application::ServiceNameLookup> lookup;
    try {
        profiles.emplace();
        credentials.emplace();
        profileService.emplace(*profiles, *credentials);
        lookup.emplace(
            *profileService,
            std::make_shared<velm::infrastructure::config::FileNameCache>(
                velm::infrastructure::config::cacheDirectory()),
            makeGateway,
            [] {
                return std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            },
            refresh ? kRefreshDeadline
                    : application::completionDeadline(std::getenv("VELM_COMPLETE_TIMEOUT_MS")));
    } catch (const std::exception&) {
        lookup.reset();
    }
    const cli::NameSource names = [&](application::CandidateKind kind,
                                      const application::NameScope& scope) {
        std::vector<application::NameCandidate> found;
        try {
            if (kind == application::CandidateKind::Profile && profileService) {
                for (const auto& profile : profileService->listProfiles()) {
                    found.push_back({profile.name, profile.serverUrl});
                }
            } else if (cli::isServiceKind(kind) && lookup) {
                found = lookup->names(kind, scope);
            }
        } catch (const std::exception&) {
            found.clear();
        }
        return found;
    };
    if (refresh) {
        const cli::CompletionSlot slot = cli::slotAt(request->line);
        if (lookup && slot.kind && cli::isServiceKind(*slot.kind)) {
            lookup->refresh(*slot.kind, slot.scope);
        }
    } else {
        std::cout << cli::answerCompletion(request, names);
        std::cout.flush();
        if (lookup && lookup->refreshWanted()) {
            velm::platform::startDetachedProcess(cli::refreshArguments(*request));
        }
    }
    if (lookup && lookup->fetchLeftRunning()) {
        // The fetch past its deadline still runs: end without waiting for it or tearing down
        // what it uses.
        std::_Exit(0);
    }
    return 0;
}

int runParsedCommand(const application::ParsedCommand& command) {
    // help, version and completion need neither configuration nor network, so they must work
    // even where no configuration directory can be found.
    if (cli::isBuiltinCommand(command.id)) {
        return cli::runBuiltinCommand(command, std::cout, VELM_VERSION);
    }
    // Built in this order and destroyed in reverse: the stores, the service over them, the
    // shared browser opener and wait console, then the application holding them. The keyring loads
    // nothing until a token is kept there.
    velm::infrastructure::config::FileProfileRepository profiles;
    velm::infrastructure::config::FileCredentialStore credentials;
    velm::infrastructure::keyring::PlatformKeyring keyring;
    velm::application::ProfileService profileService(profiles, credentials, keyring);
    velm::infrastructure::config::ReplacingFileWriter fileWriter;
    auto browserOpener = std::make_shared<velm::platform::PlatformBrowserOpener>();
    // Owns the live line of a wait and Ctrl-C meanwhile; it touches the console only once a
    // command starts waiting.
    auto waitConsole = std::make_shared<cli::TerminalWaitConsole>(std::cout, std::cerr);

    application::CliApplication app(application::ApplicationDependencies{
        .transportFactory = [](const velm::config::ClientConfig& config, std::ostream& diagnostics)
            -> std::unique_ptr<application::port::HttpTransport> {
            return velm::infrastructure::http::makeServiceTransport(config, diagnostics);
        },
        .gatewayFactory = makeGateway,
        .profileService = profileService,
        .fileWriter = fileWriter,
        .passwordReader = velm::platform::readConsolePassword,
        .sleeper = velm::platform::sleepMilliseconds,
        .browserOpener = browserOpener,
        .clock = {},
        .jsonFilterCompiler = velm::infrastructure::jq::compileJqFilter,
        .waitConsole = waitConsole,
        .wallClock = {},
    });
    // The command's error stream goes through the wait console, so that the network trace,
    // written from the HTTP library's threads, lands above the live line and not inside it.
    return app.run(command, std::cin, std::cout, waitConsole->errorStream());
}

}  // namespace

int main(int argc, char** argv) {
    velm::platform::prepareStandardStreams();
    const std::vector<std::string> argumentText = velm::platform::programArguments(argc, argv);
    const std::vector<std::string_view> arguments(argumentText.begin(), argumentText.end());
    if (cli::isCompletionRequest(arguments)) {
        return answerCompletionRequest(arguments);
    }
    const std::optional<application::ParsedCommand> command =
        cli::parseOrReport(arguments, std::cerr);
    if (!command) {
        return output::usageExitStatus;
    }
    int status = 0;
    try {
        status = runParsedCommand(*command);
    } catch (const std::exception& failure) {
        status = cli::reportCommandFailure(failure, *command, std::cerr);
    }
    std::cout.flush();
    return status;
}
