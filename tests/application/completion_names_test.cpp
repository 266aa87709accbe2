/*
 * Checks how ServiceNameLookup finds the names offered for completion, from a cache or from the
 * service, under a deadline and a clock that stands still. A lookup takes server, workspace and
 * token from the ProfileService, tries the cache, and otherwise obtains a gateway from the
 * factory, lists the records and stores the result. The fixture counts gateways and the cache
 * counts stores, which tells the tests which path was taken. A fetch may go on after its lookup
 * has given up, so the cache is shared by pointer and guarded by a lock.
 */
#include "application/completion_names.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "application/support/in_memory_stores.hpp"
#include "application/support/mock_gateways.hpp"
#include "application/support/mock_run_gateway.hpp"
#include "support/scoped_environment.hpp"

namespace velmora::velm::application {
namespace {

using testing::InMemoryCredentialStore;
using testing::InMemoryKeyring;
using testing::InMemoryProfileRepository;
using testing::MockGateways;
using testing::MockRunGateway;
using ::testing::Return;

// The time each lookup sees. As it does not move, the age of a cache entry is exactly what a test
// subtracts from it.
constexpr std::int64_t kNow = 1'800'000'000;
// Must agree with the profile the fixture stores: with another server or workspace, the entries
// the tests put in under this key would not be found by the lookup.
const port::NameCacheKey kRunsKey{
    .profile = "default", .server = "https://v.example", .workspace = "ws-1", .kind = "run"};

/// A cache in memory, shared with fetches that may outlive the test's lookup.
class MemoryNameCache final : public port::NameCache {
  public:
    std::optional<port::CachedNames> load(const port::NameCacheKey& key) const override {
        const std::lock_guard lock(mutex_);
        const auto found =
            entries_.find(key.kind + "|" + key.profile + "|" + key.server + "|" + key.workspace);
        // The optional holds a copy, so the caller keeps nothing that points into the map once the
        // lock is released.
        return found == entries_.end() ? std::nullopt : std::optional(found->second);
    }
    void store(const port::NameCacheKey& key, const port::CachedNames& names) override {
        const std::lock_guard lock(mutex_);
        entries_[key.kind + "|" + key.profile + "|" + key.server + "|" + key.workspace] = names;
        ++stores;
    }
    // Atomic because tests read it without taking the lock. It counts the entries a test puts in
    // itself as well as those of a lookup.
    std::atomic<int> stores = 0;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, port::CachedNames> entries_;
};

// The pipeline name and the status are fixed, so `run("ex-1", 7)` is described as `build #7
// SUCCESS`.
records::Execution run(const char* id, int number) {
    records::Execution execution;
    execution.id = id;
    execution.pipelineName = "build";
    execution.executionNumber = number;
    execution.status = "SUCCESS";
    return execution;
}

class ServiceNameLookupTest : public ::testing::Test {
  protected:
    // The variables are unset first, since a token or server set in the shell that runs the tests
    // could otherwise take the place of the profile's.
    ServiceNameLookupTest() {
        for (const char* name : {"VELMORA_ACCESS_TOKEN", "VELMORA_SERVER_URL",
                                 "VELMORA_HTTP_TIMEOUT_SECONDS", "VELMORA_ALLOW_INSECURE_HTTP"}) {
            environment_.unset(name);
        }
        profiles_.stored.push_back({.name = "default",
                                    .serverUrl = "https://v.example",
                                    .workspaceId = "ws-1",
                                    .tokenStore = records::TokenStore::File});
        profiles_.active = "default";
        credentials_.tokens["default"] = "token-1";
    }

    // Call this after factory_ has been set, so that the lookup is built with the factory the test
    // means to use.
    ServiceNameLookup lookup(std::chrono::milliseconds deadline = std::chrono::milliseconds(1000)) {
        return ServiceNameLookup(
            service_, cache_, factory_, [] { return kNow; }, deadline);
    }

    /// The service lists `runs`, once.
    void serviceLists(std::vector<records::Execution> runs) {
        // `runs` is captured by value because the factory is called after serviceLists has
        // returned. Each call makes a new mock with its own expectation of one listing, so it is
        // gatewaysMade_ that reveals a second fetch.
        factory_ = [this, runs](const config::ClientConfig& config, std::ostream&) {
            ++gatewaysMade_;
            EXPECT_EQ(config.workspaceId(), "ws-1");
            auto gateway = std::make_unique<MockGateways<MockRunGateway>>();
            EXPECT_CALL(*gateway, listExecutions())
                .WillOnce(Return(records::ApiResult<std::vector<records::Execution>>{runs, ""}));
            return std::unique_ptr<port::VelmoraGateway>(std::move(gateway));
        };
    }

    velm::testing::ScopedEnvironment environment_;
    InMemoryProfileRepository profiles_;
    InMemoryCredentialStore credentials_;
    // Has to stay below the two stores: members are initialised in the order they are declared,
    // and this one is built from both.
    ProfileService service_{profiles_, credentials_};
    std::shared_ptr<MemoryNameCache> cache_ = std::make_shared<MemoryNameCache>();
    int gatewaysMade_ = 0;
    // Until a test replaces it, the factory counts the request and gives no gateway. Tests that
    // expect no fetch rely on that count staying at 0.
    GatewayFactory factory_ = [this](const config::ClientConfig&, std::ostream&) {
        ++gatewaysMade_;
        return std::unique_ptr<port::VelmoraGateway>();
    };
};

TEST_F(ServiceNameLookupTest, FetchesWhatIsNotCachedAndKeepsIt) {
    serviceLists({run("ex-1", 7)});
    ServiceNameLookup names = lookup();
    EXPECT_EQ(names.names(CandidateKind::Run, {}),
              (std::vector<NameCandidate>{{"ex-1", "build #7 SUCCESS"}}));
    // The fetched list is stored under the key of the default profile and stamped with the
    // lookup's clock, from which later lookups work out its age.
    EXPECT_EQ(cache_->load(kRunsKey),
              (port::CachedNames{kNow, {{"ex-1", "ex-1", "build #7 SUCCESS"}}}));
    EXPECT_FALSE(names.refreshWanted());
    EXPECT_FALSE(names.fetchLeftRunning());
}

// An entry aged 0 to 59 is served as it is. From 60 to 86,399 it is still served, but a refresh is
// wanted. From 86,400 on, or when its stamp lies in the future as with age -5, it is ignored and
// the service is asked.
TEST_F(ServiceNameLookupTest, ServesTheCacheByAge) {
    struct AgeCase {
        std::int64_t age;
        bool served;
        bool refreshWanted;
    };
    for (const AgeCase& test :
         {AgeCase{0, true, false}, AgeCase{59, true, false}, AgeCase{60, true, true},
          AgeCase{86'399, true, true}, AgeCase{86'400, false, false}, AgeCase{-5, false, false}}) {
        cache_->store(kRunsKey, {kNow - test.age, {{"ex-old", "ex-old", ""}}});
        // Set up even for rounds that should be served from the cache, so that a needless fetch
        // would show up as `ex-new`.
        serviceLists({run("ex-new", 1)});
        // The fixture is shared by all rounds, so the count starts again for each. The cache needs
        // no reset, as the store above overwrites whatever the round before left under the same
        // key.
        gatewaysMade_ = 0;
        ServiceNameLookup names = lookup();
        const std::vector<NameCandidate> found = names.names(CandidateKind::Run, {});
        ASSERT_EQ(found.size(), 1U);
        EXPECT_EQ(found[0].value, test.served ? "ex-old" : "ex-new") << test.age;
        EXPECT_EQ(gatewaysMade_, test.served ? 0 : 1) << test.age;
        EXPECT_EQ(names.refreshWanted(), test.refreshWanted) << test.age;
    }
}

TEST_F(ServiceNameLookupTest, ARefreshFetchesUnlessTheCacheTurnedFresh) {
    cache_->store(kRunsKey, {kNow - 10, {{"ex-old", "ex-old", ""}}});
    // At age 10 the entry is fresh again and the refresh ends without a fetch. At age 100, further
    // down, it is past the limit of 60 and gets replaced.
    lookup().refresh(CandidateKind::Run, {});
    EXPECT_EQ(gatewaysMade_, 0);
    cache_->store(kRunsKey, {kNow - 100, {{"ex-old", "ex-old", ""}}});
    serviceLists({run("ex-new", 2)});
    lookup().refresh(CandidateKind::Run, {});
    EXPECT_EQ(cache_->load(kRunsKey)->names.at(0).value, "ex-new");
}

// The profile's only token is in the keyring, and the lookup gives no names rather than read it
// there. The fixture's own service has no keyring, so a second one is built to make the check
// meaningful.
TEST_F(ServiceNameLookupTest, NeverAsksTheKeyring) {
    InMemoryKeyring keyring;
    keyring.entries["default"] = {"https://v.example", "token-in-keyring"};
    profiles_.stored[0].tokenStore = records::TokenStore::Keyring;
    credentials_.tokens.clear();
    ProfileService withKeyring(profiles_, credentials_, keyring);
    ServiceNameLookup names(
        withKeyring, cache_, factory_, [] { return kNow; }, std::chrono::milliseconds(1000));
    EXPECT_TRUE(names.names(CandidateKind::Run, {}).empty());
    EXPECT_TRUE(keyring.calls.empty());
    EXPECT_EQ(gatewaysMade_, 0);
}

// Each step takes away one thing the list depends on and expects an empty answer. The token is put
// back before the next step, while the workspace is removed last because nothing after it needs
// one. The final counts cover all steps together: no gateway was made and nothing was stored.
TEST_F(ServiceNameLookupTest, GivesNothingWithoutWhatTheListNeeds) {
    credentials_.tokens.clear();
    EXPECT_TRUE(lookup().names(CandidateKind::Run, {}).empty());
    credentials_.tokens["default"] = "token-1";
    EXPECT_TRUE(lookup()
                    .names(CandidateKind::Run, NameScope{"nobody", std::nullopt, std::nullopt})
                    .empty());
    EXPECT_TRUE(lookup().names(CandidateKind::Team, {}).empty()) << "no organization";
    profiles_.stored[0].workspaceId.reset();
    EXPECT_TRUE(lookup().names(CandidateKind::Run, {}).empty()) << "no workspace";
    EXPECT_EQ(gatewaysMade_, 0);
    EXPECT_EQ(cache_->stores, 0);
}

// The exception becomes an empty answer and must not be stored as one: an empty list in the cache
// would be served to later lookups as if the service had no runs.
TEST_F(ServiceNameLookupTest, AFailingServiceGivesNothingAndCachesNothing) {
    factory_ = [](const config::ClientConfig&,
                  std::ostream&) -> std::unique_ptr<port::VelmoraGateway> {
        throw std::runtime_error("connection refused");
    };
    EXPECT_TRUE(lookup().names(CandidateKind::Run, {}).empty());
    EXPECT_EQ(cache_->stores, 0);
}

TEST_F(ServiceNameLookupTest, LeavesAFetchPastTheDeadlineRunning) {
    // The fetch outlives the lookup: it owns what it shares with the test.
    auto release = std::make_shared<std::atomic<bool>>(false);
    factory_ = [release](const config::ClientConfig&, std::ostream&) {
        // Holds the fetch well past the deadline of 100 ms, until the test sets the flag at its
        // end.
        while (!*release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::unique_ptr<port::VelmoraGateway>();
    };
    const auto started = std::chrono::steady_clock::now();
    ServiceNameLookup names = lookup(std::chrono::milliseconds(100));
    EXPECT_TRUE(names.names(CandidateKind::Run, {}).empty());
    EXPECT_TRUE(names.fetchLeftRunning());
    // The bound is wide enough for a slow machine. A lookup that waited for its fetch would never
    // get here, since the flag is set only further down.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Once past the deadline, no further fetch is started.
    EXPECT_TRUE(names.names(CandidateKind::Project, {}).empty());
    *release = true;
}

// A plain number is brought into the range 100 to 5000, so `5` gives 100 and `9000` gives 5000.
// Whatever is not a usable number gives the default of 1000: no value, an empty one, `1s`, and
// also a number too large to parse, which is not cut to 5000.
TEST(CompletionDeadline, KeepsToItsRange) {
    using std::chrono::milliseconds;
    EXPECT_EQ(completionDeadline(nullptr), milliseconds(1000));
    EXPECT_EQ(completionDeadline("250"), milliseconds(250));
    EXPECT_EQ(completionDeadline("5"), milliseconds(100));
    EXPECT_EQ(completionDeadline("99999999999999999999"), milliseconds(1000));
    EXPECT_EQ(completionDeadline("9000"), milliseconds(5000));
    EXPECT_EQ(completionDeadline("1s"), milliseconds(1000));
    EXPECT_EQ(completionDeadline(""), milliseconds(1000));
}

}  // namespace
}  // namespace velmora::velm::application
