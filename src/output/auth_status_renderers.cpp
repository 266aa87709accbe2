/*
 * Prints the authentication status of a profile as a one-row table, a bare token source or a JSON
 * object. Unlike renderers that are handed JSON text, this one builds the object from the record,
 * then lets renderDetail pick the form.
 */
#include "output/auth_status_renderers.hpp"

#include <nlohmann/json.hpp>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::AuthStatus;

// Tests whether a value is present, not whether it is true: a present false gives "no", and only
// an absent value gives "-".
std::string acceptedCell(const AuthStatus& status) {
    return status.accepted ? yesNo(*status.accepted) : "-";
}

const ColumnTable<AuthStatus> kAuthStatus{
    {
        {"PROFILE", [](const AuthStatus& s) { return s.profileName; }},
        {"SERVER", [](const AuthStatus& s) { return s.serverUrl; }},
        {"TOKEN", [](const AuthStatus& s) { return std::string(tokenSourceName(s.tokenSource)); }},
        {"ACCEPTED", acceptedCell},
    },
    [](const AuthStatus& s) { return std::string(tokenSourceName(s.tokenSource)); },
};

}  // namespace

std::string_view tokenSourceName(records::TokenSource source) {
    switch (source) {
        case records::TokenSource::Environment:
            return "environment";
        case records::TokenSource::Keyring:
            return "keyring";
        case records::TokenSource::File:
            return "file";
        // Leaves the switch for the shared return, which also covers a value outside the
        // enumerators. With no default case, compilers can warn when a new enumerator is not
        // handled.
        case records::TokenSource::None:
            break;
    }
    return "none";
}

void renderAuthStatus(const OutputWriter& writer, const AuthStatus& status) {
    // Both arms of the conditional must be json values; the default-constructed one serializes as
    // null, which keeps "not known" apart from false.
    const nlohmann::json json = {
        {"accepted", status.accepted ? nlohmann::json(*status.accepted) : nlohmann::json()},
        {"profile", status.profileName},
        {"server", status.serverUrl},
        {"tokenSource", tokenSourceName(status.tokenSource)}};
    renderDetail(writer, status, toCompactJson(json), kAuthStatus);
}

}  // namespace velmora::velm::output
