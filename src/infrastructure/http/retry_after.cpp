#include "infrastructure/http/retry_after.hpp"

#include <array>
#include <cstdint>
#include <limits>

namespace velmora::velm::infrastructure::http {

namespace {

using std::chrono::seconds;

constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<seconds> delaySeconds(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t count = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        if (count > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
            count = std::numeric_limits<std::int64_t>::max();
            continue;
        }
        count = count * 10 + (c - '0');
    }
    return seconds(count);
}

/// Reads the date's parts in order, each a fixed field; a mismatch leaves `ok` false.
class DateReader {
  public:
    explicit DateReader(std::string_view text) : rest_(text) {}

    bool ok() const { return ok_; }
    bool done() const { return rest_.empty(); }

    void literal(std::string_view expected) {
        if (rest_.substr(0, expected.size()) != expected) {
            ok_ = false;
            return;
        }
        rest_.remove_prefix(expected.size());
    }

    /// A day name: letters up to the next separator, which it does not check.
    void dayName() {
        std::size_t length = 0;
        while (length < rest_.size() && rest_[length] != ',' && rest_[length] != ' ') {
            ++length;
        }
        ok_ = ok_ && length >= 3;
        rest_.remove_prefix(length);
    }

    int number(std::size_t digits, bool leadingSpace = false) {
        if (rest_.size() < digits) {
            ok_ = false;
            return 0;
        }
        int value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const char c = rest_[i];
            if (leadingSpace && i == 0 && c == ' ') {
                continue;
            }
            if (!isDigit(c)) {
                ok_ = false;
                return 0;
            }
            value = value * 10 + (c - '0');
        }
        rest_.remove_prefix(digits);
        return value;
    }

    unsigned month() {
        for (std::size_t index = 0; index < kMonths.size(); ++index) {
            if (rest_.substr(0, 3) == kMonths[index]) {
                rest_.remove_prefix(3);
                return static_cast<unsigned>(index + 1);
            }
        }
        ok_ = false;
        return 1;
    }

  private:
    std::string_view rest_;
    bool ok_ = true;
};

struct DateParts {
    int year = 0;
    unsigned month = 1;
    unsigned day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool twoDigitYear = false;
};

void readTime(DateReader& reader, DateParts& parts) {
    parts.hour = reader.number(2);
    reader.literal(":");
    parts.minute = reader.number(2);
    reader.literal(":");
    parts.second = reader.number(2);
}

// "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT" or
// "Sun Nov  6 08:49:37 1994".
std::optional<DateParts> dateParts(std::string_view text) {
    DateParts parts;
    DateReader reader(text);
    reader.dayName();
    if (text.find(',') != std::string_view::npos) {
        // The two forms with a comma differ only in their separator and the year's digits.
        const bool obsolete = text.find('-') != std::string_view::npos;
        const std::string_view separator = obsolete ? "-" : " ";
        reader.literal(", ");
        parts.day = static_cast<unsigned>(reader.number(2));
        reader.literal(separator);
        parts.month = reader.month();
        reader.literal(separator);
        parts.year = reader.number(obsolete ? 2 : 4);
        parts.twoDigitYear = obsolete;
        reader.literal(" ");
        readTime(reader, parts);
        reader.literal(" GMT");
    } else {
        reader.literal(" ");
        parts.month = reader.month();
        reader.literal(" ");
        parts.day = static_cast<unsigned>(reader.number(2, true));
        reader.literal(" ");
        readTime(reader, parts);
        reader.literal(" ");
        parts.year = reader.number(4);
    }
    if (!reader.ok() || !reader.done() || parts.hour > 23 || parts.minute > 59 ||
        parts.second > 60) {
        return std::nullopt;
    }
    return parts;
}

std::optional<seconds> delayUntilDate(std::string_view text,
                                      std::chrono::system_clock::time_point now) {
    auto parts = dateParts(text);
    if (!parts) {
        return std::nullopt;
    }
    if (parts->twoDigitYear) {
        // The century that puts the year no more than 50 years ahead of now.
        const int thisYear = static_cast<int>(
            std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now)}.year());
        parts->year += thisYear - thisYear % 100;
        if (parts->year > thisYear + 50) {
            parts->year -= 100;
        }
    }
    const std::chrono::year_month_day date{std::chrono::year{parts->year},
                                           std::chrono::month{parts->month},
                                           std::chrono::day{parts->day}};
    if (!date.ok()) {
        return std::nullopt;
    }
    const auto when = std::chrono::sys_days{date} + std::chrono::hours{parts->hour} +
                      std::chrono::minutes{parts->minute} + seconds{parts->second};
    const auto delay = std::chrono::ceil<seconds>(when - now);
    return delay.count() > 0 ? delay : seconds{0};
}

}  // namespace

std::optional<seconds> retryAfterDelay(std::string_view value,
                                       std::chrono::system_clock::time_point now) {
    const std::string_view text = trimmed(value);
    if (!text.empty() && isDigit(text.front())) {
        return delaySeconds(text);
    }
    return delayUntilDate(text, now);
}

}  // namespace velmora::velm::infrastructure::http
