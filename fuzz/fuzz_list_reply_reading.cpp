// A list reply read one element at a time agrees with the whole-document parse: the same
// elements when the body is a JSON array, the same failure otherwise; an element decoded from
// its members as read gives the record, or the failure, its tree gives, for records of every
// kind of field. A list only checked, not
// read, fails exactly when it does, with the same words.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "infrastructure/http/access_json.hpp"
#include "infrastructure/http/deployment_json.hpp"
#include "infrastructure/http/pipeline_json.hpp"
#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"
#include "infrastructure/http/run_json.hpp"
#include "infrastructure/http/workspace_json.hpp"

using nlohmann::json;
using namespace velmora::velm::infrastructure::http;

namespace {

bool nestedBeyondLimit(const json& value, std::size_t depth = 1) {
    if (!value.is_structured()) return false;
    if (depth > kMaxReplyNesting) return true;
    for (const json& element : value) {
        if (nestedBeyondLimit(element, depth + 1)) return true;
    }
    return false;
}

// Equal as values and built alike: a number read as another kind would decode differently.
bool sameTree(const json& a, const json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto member = a.begin(); member != a.end(); ++member) {
            const auto other = b.find(member.key());
            if (other == b.end() || !sameTree(*member, *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameTree(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b || (a.is_number_float() && a.dump() == b.dump());
}

// Decoding an element from its members as read gives the record, or the failure, that decoding
// its tree gives.
template <typename Decode>
void decodesAlike(const ListElement& element, const json& tree, const Decode& decode) {
    using Record = decltype(decode(tree));
    std::optional<Record> asRead;
    std::string asReadFailure;
    try {
        asRead = decodeElement(element, decode);
    } catch (const std::exception& error) {
        asReadFailure = error.what();
    }
    try {
        const Record fromTree = decode(tree);
        if (!asRead || !(*asRead == fromTree)) __builtin_trap();
    } catch (const std::exception& error) {
        if (asRead || asReadFailure != error.what()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<json> elements;
    std::string failure;
    try {
        readListReply(body, [&](const ListElement& element) {
            const json tree = element.tree();
            decodesAlike(element, tree, decodeProject);
            decodesAlike(element, tree, decodeWorkspace);
            decodesAlike(element, tree, decodeTeam);
            decodesAlike(element, tree, decodeRole);
            decodesAlike(element, tree, decodeGrant);
            decodesAlike(element, tree, decodeDeploymentTarget);
            decodesAlike(element, tree, decodeTestReport);
            decodesAlike(element, tree, decodePullRequest);
            elements.push_back(tree);
        });
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }

    std::string checkFailure;
    try {
        checkListReply(body);
    } catch (const std::runtime_error& error) {
        checkFailure = error.what();
    }
    if (checkFailure != failure) __builtin_trap();

    // An empty body reads as null, which is no list.
    const json whole = body.empty() ? json() : json::parse(body, nullptr, false);
    const bool invalid = whole.is_discarded();
    if (failure.rfind("Velmora returned invalid JSON: nesting", 0) == 0) {
        // Only a body that is deep somewhere may fail this way; a valid one must really be deep.
        if (!invalid && !nestedBeyondLimit(whole)) __builtin_trap();
        return 0;
    }
    if (invalid != (failure.rfind("Velmora returned invalid JSON: ", 0) == 0)) __builtin_trap();
    if (invalid) return 0;
    if (!whole.is_array()) {
        if (failure != "Velmora API returned an object where an array was expected")
            __builtin_trap();
        return 0;
    }
    if (!failure.empty() || !sameTree(json(elements), whole)) __builtin_trap();
    return 0;
}
