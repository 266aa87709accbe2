/*
 * Compiles a jq program once and runs it on JSON documents, writing each result as a line of text.
 * Compilation happens in the constructor, where jq reports errors through a callback that gathers
 * them in a vector; the first one, tidied up, becomes the exception text. A run parses the
 * document, hands it to the compiled program and pulls results until jq returns an invalid value,
 * which means either the end or a failure. References to jq's values are held by a small owning
 * wrapper, so early returns and exceptions release them.
 */
#include "infrastructure/jq/jq_filter.hpp"

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <jq.h>
#include <jv.h>
}

namespace velmora::velm::infrastructure::jq {

namespace {

/// Owns one jv reference; libjq's values are reference counted and every call consumes one.
class Value {
  public:
    explicit Value(jv value) : value_(value) {}
    ~Value() { jv_free(value_); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    /// A new reference for a call that consumes its argument.
    jv copy() const { return jv_copy(value_); }
    jv_kind kind() const { return jv_get_kind(value_); }
    // Lends the value to calls that don't consume it, such as jv_string_value; the text pointer
    // that one returns is valid only while this object lives.
    const jv& get() const { return value_; }

  private:
    jv value_;
};

/// The text of an invalid value's message, or empty when it carries none (the end of results).
std::string invalidMessage(const Value& invalid) {
    const Value message(jv_invalid_get_msg(invalid.copy()));
    if (message.kind() == JV_KIND_STRING) {
        return jv_string_value(message.get());
    }
    if (message.kind() == JV_KIND_NULL) {
        return {};
    }
    const Value text(jv_dump_string(message.copy(), 0));
    return jv_string_value(text.get());
}

// Error callback for jq: it takes over the reference to `message`, and `data` is the vector
// registered with it. Messages that are neither strings nor invalid values are kept as JSON text.
void collectMessage(void* data, jv message) {
    auto& messages = *static_cast<std::vector<std::string>*>(data);
    const Value owned(message);
    if (owned.kind() == JV_KIND_STRING) {
        messages.emplace_back(jv_string_value(owned.get()));
    } else if (owned.kind() == JV_KIND_INVALID) {
        messages.push_back(invalidMessage(owned));
    } else {
        const Value text(jv_dump_string(owned.copy(), 0));
        messages.emplace_back(jv_string_value(text.get()));
    }
}

// jq's messages start "jq: error: " and end by quoting the program on lines of their own.
std::string readable(std::string message) {
    constexpr std::string_view prefix = "jq: error: ";
    if (message.rfind(prefix, 0) == 0) {
        message.erase(0, prefix.size());
    }
    message = message.substr(0, message.find('\n'));
    // A hint about the shell of jq's own command line, which differs by platform and does not
    // apply to an argument velm was given.
    if (const auto hint = message.find(" shell quoting issues?)"); hint != std::string::npos) {
        const auto open = message.rfind(" (", hint);
        message.erase(open, hint + std::string_view(" shell quoting issues?)").size() - open);
    }
    while (!message.empty() && (message.back() == ':' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

class JqFilter final : public application::port::JsonFilter {
  public:
    explicit JqFilter(std::string_view expression) : state_(jq_init()) {
        if (state_ == nullptr) {
            throw std::runtime_error("jq could not start");
        }
        // Registered before compiling so that compile errors are caught. jq keeps the address of
        // `messages_`, so this object must stay where it was built; the deleted copy operations
        // also rule out moves.
        jq_set_error_cb(state_, collectMessage, &messages_);
        const std::string program(expression);
        if (!jq_compile(state_, program.c_str())) {
            const std::string reason =
                messages_.empty() ? "unknown error" : readable(messages_.front());
            // The destructor doesn't run when a constructor throws, so the state is released here.
            jq_teardown(&state_);
            throw std::invalid_argument("--jq expression does not compile: " + reason);
        }
        messages_.clear();
    }

    ~JqFilter() override { jq_teardown(&state_); }
    JqFilter(const JqFilter&) = delete;
    JqFilter& operator=(const JqFilter&) = delete;

    void run(std::string_view document, std::ostream& out) override {
        // jv_parse_sized takes its length as an int; a larger size would be mangled by the cast
        // below.
        if (document.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            throw std::runtime_error("--jq input is larger than jq can read");
        }
        const Value input(jv_parse_sized(document.data(), static_cast<int>(document.size())));
        if (input.kind() == JV_KIND_INVALID) {
            throw std::runtime_error("--jq input is not JSON: " + invalidMessage(input));
        }
        // jq_start consumes its input and resets the state, which lets one compiled program serve
        // several documents.
        jq_start(state_, input.copy(), 0);
        for (;;) {
            const Value result(jq_next(state_));
            if (result.kind() == JV_KIND_INVALID) {
                const std::string message = invalidMessage(result);
                // An empty text alone doesn't prove the end: a program calling error("") fails
                // with an empty message, so jq is also asked whether a message exists. Results
                // written before a failure stay in `out`.
                if (message.empty() && !jv_invalid_has_msg(result.copy())) {
                    return;
                }
                throw std::runtime_error("--jq failed: " + message);
            }
            // Strings go out raw, without quotes or escapes, and other values as compact JSON:
            // `.a[]` on {"a":["x",1]} writes x and 1 on two lines. Lengths are counted in bytes,
            // so a string containing NUL is written whole.
            if (result.kind() == JV_KIND_STRING) {
                out.write(jv_string_value(result.get()), jv_string_length_bytes(result.copy()));
            } else {
                const Value text(jv_dump_string(result.copy(), 0));
                out.write(jv_string_value(text.get()), jv_string_length_bytes(text.copy()));
            }
            out.put('\n');
        }
    }

  private:
    jq_state* state_;
    std::vector<std::string> messages_;
};

}  // namespace

std::unique_ptr<application::port::JsonFilter> compileJqFilter(std::string_view expression) {
    return std::make_unique<JqFilter>(expression);
}

}  // namespace velmora::velm::infrastructure::jq
