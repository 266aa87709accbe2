#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/profile_service.hpp"
#include "config/support/config_sandbox.hpp"
#include "infrastructure/config/file_credential_store.hpp"
#include "infrastructure/config/file_profile_repository.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using testing::ConfigSandbox;
using testing::readFile;

constexpr int kWriters = 8;
constexpr int kProfilesPerWriter = 4;

std::string profileName(int writer, int round) {
    return "writer-" + std::to_string(writer) + "-" + std::to_string(round);
}

std::string tokenFor(int writer, int round) {
    return "token-" + std::to_string(writer) + "-" + std::to_string(round);
}

// What one velm process does on sign-in: its own adapters, a new profile and its token.
void createProfilesAndTokens(int writer) {
    FileProfileRepository repository;
    FileCredentialStore credentials;
    velm::application::ProfileService service(repository, credentials);
    for (int round = 0; round < kProfilesPerWriter; ++round) {
        service.createProfile(profileName(writer, round),
                              "https://host-" + std::to_string(writer) + ".example");
        service.saveAccessToken(profileName(writer, round), tokenFor(writer, round));
    }
}

void expectEverythingStored(const ConfigSandbox& sandbox) {
    const auto profilesDocument = nlohmann::json::parse(readFile(sandbox.profilesFile()));
    const auto credentialsDocument = nlohmann::json::parse(readFile(sandbox.credentialsFile()));
    std::set<std::string> names;
    for (const auto& profile : profilesDocument.at("profiles")) {
        names.insert(profile.at("name").get<std::string>());
    }
    EXPECT_EQ(names.size(), profilesDocument.at("profiles").size()) << "duplicate entries";
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int round = 0; round < kProfilesPerWriter; ++round) {
            const std::string name = profileName(writer, round);
            EXPECT_EQ(names.count(name), 1u) << name;
            EXPECT_EQ(credentialsDocument.value(name, ""), tokenFor(writer, round)) << name;
        }
    }
    EXPECT_EQ(names.count(profilesDocument.at("activeProfile").get<std::string>()), 1u);
    for (const char* leftover : {"profiles.json.tmp", "credentials.json.tmp"}) {
        EXPECT_FALSE(std::filesystem::exists(sandbox.directory() / leftover)) << leftover;
    }
}

TEST(ConcurrentWriters, ThreadsWithSeparateObjectsLoseNothing) {
    ConfigSandbox sandbox;
    std::latch start(kWriters + 1);
    std::atomic<int> failures{0};
    std::atomic<bool> writing{true};
    std::atomic<int> readerFailures{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> threads;
    for (int writer = 0; writer < kWriters; ++writer) {
        threads.emplace_back([&, writer] {
            start.arrive_and_wait();
            try {
                createProfilesAndTokens(writer);
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    // Readers take no lock; the one-step rename means they never see a partial document.
    std::thread reader([&] {
        FileProfileRepository repository;
        FileCredentialStore credentials;
        start.arrive_and_wait();
        while (writing.load()) {
            try {
                repository.listProfiles();
                credentials.loadToken("writer-0-0");
                ++reads;
            } catch (const std::exception&) {
                ++readerFailures;
            }
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    writing = false;
    reader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(readerFailures.load(), 0);
    EXPECT_GT(reads.load(), 0);
    expectEverythingStored(sandbox);
}

TEST(ConcurrentWriters, ProcessesLoseNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "forks the writers; on Windows the threads case exercises the same LockFileEx "
                    "lock, which belongs to each open handle";
#else
    ConfigSandbox sandbox;
    int startPipe[2];
    ASSERT_EQ(::pipe(startPipe), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(startPipe[1]);
            char go = 0;
            // All children wait here until the parent closes the pipe, then start together.
            const bool released = ::read(startPipe[0], &go, 1) == 0;
            int status = released ? 0 : 2;
            try {
                createProfilesAndTokens(writer);
            } catch (const std::exception&) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    ::close(startPipe[0]);
    ::close(startPipe[1]);
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    expectEverythingStored(sandbox);
#endif
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
