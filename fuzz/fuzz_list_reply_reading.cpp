// A list reply read one element at a time agrees with the whole-document parse: the same
// elements when the body is a JSON array, the same failure otherwise; an element decoded from
// its members as read gives the record, or the failure, its tree gives. A list only checked, not
// read, fails exactly when it does, with the same words.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "infrastructure/http/project_json.hpp"
#include "infrastructure/http/reply_decoding.hpp"

using nlohmann::json;
using velmora::velm::infrastructure::http::checkListReply;
using velmora::velm::infrastructure::http::decodeElement;
using velmora::velm::infrastructure::http::decodeProject;
using velmora::velm::infrastructure::http::kMaxReplyNesting;
using velmora::velm::infrastructure::http::ListElement;
using velmora::velm::infrastructure::http::readListReply;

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

// A project's fields, or the failure that decoding one raised.
template <typename Decode>
std::string projectOrFailure(const Decode& decode) {
    try {
        const auto project = decode();
        return json{project.id,
                    project.name,
                    project.repositoryId.value_or("-"),
                    project.gitRepositoryUrl.value_or("-"),
                    project.gitRepositoryStatus.value_or("-"),
                    project.gitRepositoryEnabled,
                    project.gitRepositoryInitialized}
            .dump();
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<json> elements;
    std::vector<std::string> projects;
    std::string failure;
    try {
        readListReply(body, [&](const ListElement& element) {
            elements.push_back(element.tree());
            projects.push_back(
                projectOrFailure([&] { return decodeElement(element, decodeProject); }));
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
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (projects[i] != projectOrFailure([&] { return decodeProject(whole[i]); }))
            __builtin_trap();
    }
    return 0;
}
