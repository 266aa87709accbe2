#include "application/time_text.hpp"

#include <algorithm>
#include <charconv>

namespace velmora::velm::application {

using std::chrono::seconds;

std::optional<std::chrono::system_clock::time_point> parseTimestamp(std::string_view text) {
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        // from_chars would take a sign too.
        if (at + length > text.size() || text[at] < '0' || text[at] > '9') {
            return std::nullopt;
        }
        const char* first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + length, value);
        return error == std::errc() && end == first + length ? std::optional(value) : std::nullopt;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
               minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' ||
        text[7] != '-' || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        }
    }
    seconds offset{0};
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const auto hours = number(at + 1, 2), minutes = number(at + 4, 2);
        if (!hours || !minutes) {
            return std::nullopt;
        }
        offset = seconds((*hours * 60 + *minutes) * 60) * (text[at] == '-' ? -1 : 1);
    } else if (at < text.size() && text[at] != 'Z') {
        return std::nullopt;
    }
    return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
           seconds(*second) - offset;
}

std::string elapsedText(std::chrono::steady_clock::duration elapsed) {
    const auto total =
        std::max<std::int64_t>(0, std::chrono::duration_cast<seconds>(elapsed).count());
    const auto twoDigits = [](std::int64_t value) {
        return (value < 10 ? "0" : "") + std::to_string(value);
    };
    if (total < 60) {
        return std::to_string(total) + "s";
    }
    if (total < 3600) {
        return std::to_string(total / 60) + "m" + twoDigits(total % 60) + "s";
    }
    return std::to_string(total / 3600) + "h" + twoDigits(total / 60 % 60) + "m" +
           twoDigits(total % 60) + "s";
}

}  // namespace velmora::velm::application
