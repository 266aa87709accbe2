#pragma once

#include <istream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/access.hpp"

namespace velmora::velm::application {

/// A resource or principal typed as TYPE:ID: the type upper-cased, the identifier as typed.
struct TypedId {
    std::string type;
    std::string id;
};

/// Splits at the first ":"; both sides must be non-empty, else "--<option> must use TYPE:ID".
TypedId parseTypedId(std::string_view value, std::string_view optionName);

/// The JSON object of a definition file: "-" reads the whole input stream, anything else is a
/// path read whole.
nlohmann::json readAuthorizationDefinition(std::string_view file, std::istream& in);

/// Validates a role definition; permissions and scope types keep their first occurrence only.
records::RoleDraft roleDraftFromJson(const nlohmann::json& definition);

/// Validates a grant definition; principal and scope types come out upper-cased.
records::GrantDraft grantDraftFromJson(const nlohmann::json& definition);

/// Upper-cases the draft's scope types and checks them and its permissions against the catalogue.
void checkRoleDraft(records::RoleDraft& draft, const records::AuthorizationCatalog& catalog);

/// Checks the principal type and the scope type against the catalogue.
void checkGrantDraft(const records::GrantDraft& draft,
                     const records::AuthorizationCatalog& catalog);

}  // namespace velmora::velm::application
