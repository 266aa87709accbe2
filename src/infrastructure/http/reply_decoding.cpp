#include "infrastructure/http/reply_decoding.hpp"

#include <algorithm>
#include <string_view>

namespace velmora::velm::infrastructure::http {

using nlohmann::json;

json parseJsonBody(const application::port::HttpTransportResponse& response) {
    const std::string_view body = response.body;
    if (body.empty()) {
        return nullptr;
    }
    if (scanStructure(body).deepest > kMaxReplyNesting) {
        raiseInvalidJson(body);
    }
    // The JSON library keeps the white space it skips before a token until that token is read,
    // so a body padded with a great deal of it would be held twice. The padding around the value
    // is left out of the parse, which reads the same value; a body that fails is worded whole,
    // so that the message gives positions in the body as received.
    constexpr std::string_view kWhitespace = " \t\n\r";
    const std::size_t first = body.find_first_not_of(kWhitespace);
    const std::string_view value =
        first == std::string_view::npos
            ? std::string_view()
            : body.substr(first, body.find_last_not_of(kWhitespace) - first + 1);
    json parsed = json::parse(value, nullptr, false);
    if (parsed.is_discarded()) {
        raiseInvalidJson(body);
    }
    return parsed;
}

std::size_t estimatedListLength(const std::string& body) {
    constexpr std::size_t kSample = 64 * 1024;
    const std::string_view sample = std::string_view(body).substr(0, kSample);
    const std::size_t commas = scanStructure(sample).topLevelCommas;
    if (commas == 0) {
        return 0;
    }
    // A tenth more than the sample's rate, so that a list of even elements is reserved once;
    // never more than a small record per eight bytes of body, however short the first ones are.
    const double rate = static_cast<double>(commas) / static_cast<double>(sample.size());
    const auto estimate = static_cast<std::size_t>(rate * 1.1 * static_cast<double>(body.size()));
    return std::min(estimate + 1, body.size() / 8 + 1);
}

}  // namespace velmora::velm::infrastructure::http
