#include "application/authorization_selection.hpp"

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "application/port/access_gateway.hpp"
#include "application/port/workspace_gateway.hpp"
#include "application/prompts.hpp"
#include "application/short_id.hpp"

namespace velmora::velm::application {
namespace {

bool anyKeyIs(std::initializer_list<std::string_view> keys, std::string_view selector) {
    for (std::string_view key : keys) {
        if (!key.empty() && key == selector) {
            return true;
        }
    }
    return false;
}

/// The single record matched by `matches`, or failing that the one whose identifier starts with
/// the selector (a short id); none or several fail with the given messages.
template <typename Record, typename Matches>
Record onlyMatch(const std::vector<Record>& records, std::string_view selector, Matches matches,
                 const std::string& notFound, const std::string& ambiguous) {
    const Record* found = nullptr;
    for (const Record& record : records) {
        if (!matches(record)) {
            continue;
        }
        if (found != nullptr) {
            throw std::invalid_argument(ambiguous);
        }
        found = &record;
    }
    if (found == nullptr) {
        const ShortIdMatch<Record> match = matchShortId(records, selector);
        if (match.ambiguous) {
            throw std::invalid_argument(ambiguous);
        }
        found = match.record;
    }
    if (found == nullptr) {
        throw std::invalid_argument(notFound);
    }
    return *found;
}

}  // namespace

records::Organization resolveAuthorizationOrganization(port::WorkspaceGateway& gateway,
                                                       std::string_view selector) {
    return onlyMatch(
        gateway.listOrganizations().value, selector,
        [&](const records::Organization& o) {
            return anyKeyIs({o.id, o.slug, o.name}, selector);
        },
        "organization not found: " + std::string(selector),
        "organization selector is ambiguous; use its ID");
}

records::Role resolveRole(port::AccessGateway& gateway, const std::string& organizationId,
                          std::string_view selector) {
    return onlyMatch(
        gateway.listRoles(organizationId).value, selector,
        [&](const records::Role& r) {
            return anyKeyIs({r.id, r.systemCode, r.name}, selector);
        },
        "authorization role not found: " + std::string(selector),
        "role selector is ambiguous; use its ID");
}

records::Grant findGrant(port::AccessGateway& gateway, const std::string& organizationId,
                         std::string_view grantId) {
    for (const records::Grant& grant : gateway.listGrants(organizationId, "", "").value) {
        if (grant.id == grantId) {
            return grant;
        }
    }
    throw std::invalid_argument("authorization grant not found: " + std::string(grantId));
}

std::string authorizationOrganizationId(const CommandContext& context) {
    return resolveAuthorizationOrganization(context.gateway().workspaces(),
                                            requiredOption(context.command, "organization"))
        .id;
}

}  // namespace velmora::velm::application
