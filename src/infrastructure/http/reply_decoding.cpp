#include "infrastructure/http/reply_decoding.hpp"

#include <stdexcept>

namespace velmora::velm::infrastructure::http {

using nlohmann::json;

namespace {

const std::string* stringMember(const json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) {
        return nullptr;
    }
    return &member->get_ref<const std::string&>();
}

// Depth of brackets outside strings; a cheap scan that keeps hostile replies away from the
// recursive parts of the JSON library.
std::size_t nestingDepth(const std::string& text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::string failedReplyMessage(int httpStatus, const std::string& body) {
    const json value = json::parse(body, nullptr, false);
    if (value.is_object()) {
        for (const char* key : {"message", "error", "detail"}) {
            if (const std::string* text = stringMember(value, key)) {
                return *text;
            }
        }
        const auto errors = value.find("errors");
        if (errors != value.end() && errors->is_array() && !errors->empty() &&
            errors->front().is_string()) {
            return errors->front().get<std::string>();
        }
    }
    return "Velmora API returned HTTP " + std::to_string(httpStatus);
}

json parseJsonBody(const application::port::HttpTransportResponse& response) {
    if (response.body.empty()) {
        return nullptr;
    }
    if (nestingDepth(response.body) > kMaxReplyNesting) {
        throw std::runtime_error("Velmora returned invalid JSON: nesting deeper than " +
                                 std::to_string(kMaxReplyNesting) + " levels");
    }
    try {
        return json::parse(response.body);
    } catch (const json::parse_error& error) {
        throw std::runtime_error(std::string("Velmora returned invalid JSON: ") + error.what());
    }
}

void requireArrayReply(const json& value) {
    if (!value.is_array()) {
        throw std::runtime_error("Velmora API returned an object where an array was expected");
    }
}

}  // namespace velmora::velm::infrastructure::http
