#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/application_dependencies.hpp"
#include "application/candidate_kind.hpp"
#include "application/name_candidate.hpp"
#include "application/port/name_cache.hpp"
#include "application/profile_service.hpp"

namespace velmora::velm::application {

// Seconds since the epoch, as the cache entries record them.
using EpochSecondsClock = std::function<std::int64_t()>;

/// How long a fetched list is served as it is, and how long it is served at all.
inline constexpr std::int64_t kNamesFreshSeconds = 60;
inline constexpr std::int64_t kNamesKeptSeconds = 24 * 60 * 60;

/// The names of the service's resources for completion: from the cache while it is fresh,
/// else from the service within a deadline. Uses the session of the profile on the line (or
/// the active one) and never prompts, never signs in and never asks the system keyring: a
/// profile without a token in the file (or VELMORA_ACCESS_TOKEN) gets no names. Every failure
/// gives no names; nothing is written to any stream.
class ServiceNameLookup {
  public:
    /// The deadline runs from construction. The profile service must not hold a keyring.
    ServiceNameLookup(const ProfileService& profiles, std::shared_ptr<port::NameCache> cache,
                      GatewayFactory gatewayFactory, EpochSecondsClock wallClock,
                      std::chrono::milliseconds deadline);

    /// The cached names when fresh; stale ones (marking a refresh as wanted); else the
    /// service's, stored for next time, when they come before the deadline.
    std::vector<NameCandidate> names(CandidateKind kind, const NameScope& scope);
    /// Fetches the names again unless the cache has turned fresh meanwhile, and stores them.
    void refresh(CandidateKind kind, const NameScope& scope);

    /// A stale list was served: the caller should refresh it after answering.
    bool refreshWanted() const { return refreshWanted_; }
    /// A fetch missed the deadline and still runs on another thread: the caller must end the
    /// process without waiting for it (or destroying what it uses).
    bool fetchLeftRunning() const { return fetchLeftRunning_; }

  private:
    struct Session;
    std::optional<Session> sessionFor(CandidateKind kind, const NameScope& scope) const;
    std::optional<std::vector<port::CachedName>> fetchBeforeDeadline(const Session& session);

    const ProfileService& profiles_;
    std::shared_ptr<port::NameCache> cache_;
    GatewayFactory gatewayFactory_;
    EpochSecondsClock wallClock_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds budget_;
    bool refreshWanted_ = false;
    bool fetchLeftRunning_ = false;
};

/// The deadline VELM_COMPLETE_TIMEOUT_MS asks for, kept between 100 and 5000 ms; 1000 ms when
/// it is unset or no whole number.
std::chrono::milliseconds completionDeadline(const char* environmentValue);

}  // namespace velmora::velm::application
