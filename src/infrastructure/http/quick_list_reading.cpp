#include "infrastructure/http/quick_list_reading.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "infrastructure/http/json_syntax.hpp"
#include "infrastructure/http/plain_json_reader.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;

namespace {

// Below this, a thread costs more than the check it would take off the reading. A fuzz build
// sets both to take every reply this way, with the check telling its progress at every comma.
#ifndef VELM_CHECK_BESIDE_FROM
#define VELM_CHECK_BESIDE_FROM (256 * 1024)
#endif
#ifndef VELM_CHECK_PROGRESS_EVERY
#define VELM_CHECK_PROGRESS_EVERY (64 * 1024)
#endif
constexpr std::size_t kCheckBesideFrom = VELM_CHECK_BESIDE_FROM;
constexpr std::size_t kProgressEvery = VELM_CHECK_PROGRESS_EVERY;

// Checks a long body on a thread of its own while its elements are read, so that the check
// costs no time of the reading's: the reading never passes the part the check has passed, and
// waits when it catches up (the check is the faster of the two).
class CheckBeside {
  public:
    CheckBeside(std::string_view body, std::size_t maxNesting)
        : thread_([this, body, maxNesting] { check(body, maxNesting); }) {}
    ~CheckBeside() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    CheckBeside(const CheckBeside&) = delete;
    CheckBeside& operator=(const CheckBeside&) = delete;

    std::size_t checkedPast(std::size_t offset) {
        std::unique_lock lock(mutex_);
        progressed_.wait(lock, [&] { return checked_ > offset || finished_; });
        return checked_;
    }

    JsonSyntax result() {
        thread_.join();
        return syntax_;
    }

  private:
    void check(std::string_view body, std::size_t maxNesting) {
        JsonSyntax syntax;
        try {
            syntax = checkJsonSyntax(
                body, maxNesting, [this](std::size_t comma) { publish(comma); }, kProgressEvery);
        } catch (...) {
            // Out of memory, say: the body is then not plainly valid, and the library decides.
        }
        {
            const std::lock_guard lock(mutex_);
            syntax_ = syntax;
            finished_ = true;
            if (syntax.plainlyValid) {
                checked_ = body.size();
            }
        }
        progressed_.notify_all();
    }

    void publish(std::size_t checked) {
        {
            const std::lock_guard lock(mutex_);
            checked_ = checked;
        }
        progressed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable progressed_;
    std::size_t checked_ = 0;
    bool finished_ = false;
    JsonSyntax syntax_;
    std::thread thread_;  // last: it starts once the rest is in place
};

bool startsArray(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\n\r");
    return first != std::string_view::npos && text[first] == '[';
}

}  // namespace

QuickReading readPlainly(std::string_view body, const std::function<void(const json&)>& onElement,
                         std::size_t maxNesting) {
    QuickReading reading;
    std::optional<CheckBeside> check;
    if (body.size() >= kCheckBesideFrom && startsArray(body)) {
        try {
            check.emplace(body, maxNesting);
        } catch (const std::system_error&) {
            // no thread to be had: the check goes first, as for a short body
        }
    }
    if (!check) {
        const JsonSyntax syntax = checkJsonSyntax(body, maxNesting);
        if (syntax.plainlyValid && syntax.isArray) {
            forEachPlainArrayElement(body, onElement);
            reading.whole = true;
        }
        return reading;
    }
    const std::function<void(const json&)> counted = [&](const json& element) {
        onElement(element);
        ++reading.handedOver;
    };
    try {
        forEachPlainArrayElement(body, counted,
                                 [&](std::size_t offset) { return check->checkedPast(offset); });
    } catch (...) {
        reading.rejection = std::current_exception();
    }
    // A rejected element counts only once the whole body is known to be JSON: invalid JSON
    // anywhere is the failure reported first.
    if (check->result().plainlyValid) {
        if (reading.rejection) {
            std::rethrow_exception(reading.rejection);
        }
        reading.whole = true;
    }
    return reading;
}

}  // namespace velmora::velm::infrastructure::http
