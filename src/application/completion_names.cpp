/*
 * Answers completion with resource names from the cache or, failing that, from the service within
 * a deadline. Both a lookup and a refresh first derive a session, whose key addresses the cache
 * entry, and both fetch on a second thread that stores the list itself and reports back through a
 * shared outcome. A stale list is served at once and only flagged, so the caller refreshes after
 * answering. Failures along the way end as an empty answer.
 */
#include "application/completion_names.hpp"

#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "application/port/workspace_gateway.hpp"
#include "application/selection.hpp"
#include "application/service_names.hpp"

namespace velmora::velm::application {

// The settings of one fetch together with the key its result is stored under. Whatever changes the
// list must also change the key, or names from one scope would be offered in another.
struct ServiceNameLookup::Session {
    config::ClientConfig config;
    CandidateKind kind = CandidateKind::Text;
    port::NameCacheKey key;
    /// Resolved on the service before the list is fetched.
    std::optional<std::string> workspaceSelector;
    std::optional<std::string> organizationSelector;
};

namespace {

// Takes everything as parameters and touches no lookup object, because it runs on a thread that
// may outlive the call that started it. Failures leave as exceptions.
std::vector<port::CachedName> fetchNames(const GatewayFactory& gatewayFactory,
                                         const config::ClientConfig& settings, CandidateKind kind,
                                         const std::optional<std::string>& workspaceSelector,
                                         const std::optional<std::string>& organizationSelector) {
    // A trace (VELM_DEBUG) would land in the middle of the user's command line.
    std::ostream quiet(nullptr);
    const auto open = [&](const config::ClientConfig& config) {
        std::unique_ptr<port::VelmoraGateway> gateway = gatewayFactory(config, quiet);
        if (!gateway) {
            throw std::runtime_error("no gateway");
        }
        return gateway;
    };
    config::ClientConfig config = settings;
    // Needs two gateways: one without a workspace to find the id, then one bound to that id for
    // the list itself.
    if (workspaceSelector) {
        const auto outside = open(config.withWorkspaceId(std::nullopt));
        config = config.withWorkspaceId(
            selectOne(outside->workspaces().listWorkspaces().value, *workspaceSelector, "workspace")
                .id);
    }
    const auto gateway = open(config);
    std::string organizationId;
    if (organizationSelector) {
        organizationId = resolveOrganization(gateway->workspaces(), *organizationSelector).id;
    }
    return fetchServiceNames(*gateway, kind, organizationId);
}

std::vector<NameCandidate> candidatesOf(const std::vector<port::CachedName>& names) {
    std::vector<NameCandidate> candidates;
    for (const port::CachedName& name : names) {
        candidates.push_back({name.value, name.description});
    }
    return candidates;
}

}  // namespace

// The deadline is fixed here as a point in time, so later calls on this object share what is left
// of it; `budget_` keeps the full duration for the request timeout.
ServiceNameLookup::ServiceNameLookup(const ProfileService& profiles,
                                     std::shared_ptr<port::NameCache> cache,
                                     GatewayFactory gatewayFactory, EpochSecondsClock wallClock,
                                     std::chrono::milliseconds deadline)
    : profiles_(profiles),
      cache_(std::move(cache)),
      gatewayFactory_(std::move(gatewayFactory)),
      wallClock_(std::move(wallClock)),
      deadline_(std::chrono::steady_clock::now() + deadline),
      budget_(deadline) {}

std::optional<ServiceNameLookup::Session> ServiceNameLookup::sessionFor(
    CandidateKind kind, const NameScope& scope) const {
    try {
        // Skipping the keyring: asking it may show an unlock dialog in the middle of a Tab.
        const config::ResolvedClientConfig resolved = profiles_.resolveClientConfig(
            scope.profile, std::nullopt, std::nullopt, std::nullopt, KeyringLookup::Skip);
        if (!resolved.config.accessToken()) {
            return std::nullopt;
        }
        // Rounds up to whole seconds, at least one: 100 ms gives 1 and 1500 ms gives 2. The wait
        // on `deadline_` enforces the finer limit.
        const std::int64_t seconds =
            std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::seconds>(budget_).count());
        Session session{.config = resolved.config.withTimeout(seconds),
                        .kind = kind,
                        .key = {},
                        .workspaceSelector = std::nullopt,
                        .organizationSelector = std::nullopt};
        session.key.profile = resolved.profileName;
        session.key.server = session.config.serverUrl();
        session.key.kind = std::string(serviceKindName(kind));
        if (listedInWorkspace(kind)) {
            if (scope.workspace) {
                // Keyed by the selector as typed, so a cache hit needs no request to resolve it.
                // The prefix keeps it apart from the bare ids used below: "acme" is stored under
                // "--workspace acme".
                session.key.workspace = "--workspace " + *scope.workspace;
                session.workspaceSelector = scope.workspace;
            } else if (session.config.workspaceId()) {
                session.key.workspace = *session.config.workspaceId();
            } else {
                return std::nullopt;
            }
        } else {
            session.config = session.config.withWorkspaceId(std::nullopt);
        }
        if (listedInOrganization(kind)) {
            if (!scope.organization) {
                return std::nullopt;
            }
            // The key has the organization inside its kind, so two organizations' lists do not
            // share an entry.
            session.key.kind += " " + *scope.organization;
            session.organizationSelector = scope.organization;
        }
        return session;
    } catch (const std::exception&) {
        // An unknown profile or a malformed setting: the command itself will say so.
        return std::nullopt;
    }
}

std::optional<std::vector<port::CachedName>> ServiceNameLookup::fetchBeforeDeadline(
    const Session& session) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::optional<std::vector<port::CachedName>> names;
    };
    // Shared with the thread, which may still write to it after this call has returned.
    auto outcome = std::make_shared<Outcome>();
    // The fetch owns copies of everything it uses: past the deadline it is left running and
    // the process ends under it.
    std::thread fetch([outcome, gatewayFactory = gatewayFactory_, cache = cache_,
                       config = session.config, kind = session.kind, key = session.key,
                       workspace = session.workspaceSelector,
                       organization = session.organizationSelector, fetchedAt = wallClock_()] {
        std::optional<std::vector<port::CachedName>> names;
        try {
            names = fetchNames(gatewayFactory, config, kind, workspace, organization);
            // `fetchedAt` was read before the thread started, so a slow fetch makes the list look
            // older, not fresher.
            cache->store(key, {fetchedAt, *names});
        } catch (...) {
            // An exception leaving a thread function would end the process, so a failed fetch or
            // store becomes an empty outcome.
            names.reset();
        }
        const std::lock_guard lock(outcome->mutex);
        outcome->names = std::move(names);
        outcome->done = true;
        outcome->finished.notify_all();
    });
    std::unique_lock lock(outcome->mutex);
    // The predicate covers a fetch that finished before the wait began as well as spurious
    // wake-ups; false means the deadline passed with `done` still unset.
    if (!outcome->finished.wait_until(lock, deadline_, [&] { return outcome->done; })) {
        // Destroying a thread that is still joinable would call std::terminate.
        fetch.detach();
        fetchLeftRunning_ = true;
        return std::nullopt;
    }
    lock.unlock();
    fetch.join();
    return std::move(outcome->names);
}

std::vector<NameCandidate> ServiceNameLookup::names(CandidateKind kind, const NameScope& scope) {
    const std::optional<Session> session = sessionFor(kind, scope);
    if (!session) {
        return {};
    }
    if (const std::optional<port::CachedNames> cached = cache_->load(session->key)) {
        const std::int64_t age = wallClock_() - cached->fetchedAt;
        // With 60 s and 24 h as limits, an age of 59 is served as fresh, 60 is served and marks a
        // refresh, and 86400 is fetched again. A negative age, from a clock set back, counts as no
        // entry.
        if (age >= 0 && age < kNamesKeptSeconds) {
            refreshWanted_ = refreshWanted_ || age >= kNamesFreshSeconds;
            return candidatesOf(cached->names);
        }
    }
    // The shared deadline has already passed, so another fetch could not be waited for; from here
    // on only the cache answers.
    if (fetchLeftRunning_) {
        return {};
    }
    const auto fetched = fetchBeforeDeadline(*session);
    return fetched ? candidatesOf(*fetched) : std::vector<NameCandidate>{};
}

void ServiceNameLookup::refresh(CandidateKind kind, const NameScope& scope) {
    const std::optional<Session> session = sessionFor(kind, scope);
    if (!session) {
        return;
    }
    // Several Tabs on a stale list each start a refresh; the first one to finish does for all.
    if (const std::optional<port::CachedNames> cached = cache_->load(session->key)) {
        // Tests the fresh limit, not the kept one: a list aged 60 s is still served by names() but
        // fetched again here.
        const std::int64_t age = wallClock_() - cached->fetchedAt;
        if (age >= 0 && age < kNamesFreshSeconds) {
            return;
        }
    }
    // The result is dropped because the fetch thread has already stored it.
    fetchBeforeDeadline(*session);
}

std::chrono::milliseconds completionDeadline(const char* environmentValue) {
    constexpr std::chrono::milliseconds fallback{1000};
    if (environmentValue == nullptr) {
        return fallback;
    }
    const std::string_view text = environmentValue;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "250ms" stops at the "m" and an empty value has no digits,
    // so both give the fallback, as does a number too large for long long.
    if (error != std::errc() || end != text.data() + text.size()) {
        return fallback;
    }
    // Out-of-range numbers are clamped, not rejected: 50 and -5 become 100, 9000 becomes 5000.
    return std::chrono::milliseconds(std::clamp<long long>(value, 100, 5000));
}

}  // namespace velmora::velm::application
