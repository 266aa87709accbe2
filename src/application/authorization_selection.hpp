#pragma once

#include <string_view>

#include "application/command_context.hpp"
#include "application/port/access_gateway.hpp"
#include "application/port/workspace_gateway.hpp"

namespace velmora::velm::application {

// The role and grant commands name their resources with wordings of their own, so they select
// here rather than through selectOne, with the same short ids (short_id.hpp). Empty key fields
// never match, so that an empty selector cannot pick a record that merely lacks, say, a system
// code.

/// The organization whose identifier, slug or name is the selector, else the only one whose
/// identifier begins with it.
records::Organization resolveAuthorizationOrganization(port::WorkspaceGateway& gateway,
                                                       std::string_view selector);

/// The organization's role whose identifier, system code or name is the selector, else the only
/// one whose identifier begins with it.
records::Role resolveRole(port::AccessGateway& gateway, const std::string& organizationId,
                          std::string_view selector);

/// The organization's grant with exactly this identifier.
records::Grant findGrant(port::AccessGateway& gateway, const std::string& organizationId,
                         std::string_view grantId);

/// The identifier of the organization named by the required --organization of a role or grant
/// command.
std::string authorizationOrganizationId(const CommandContext& context);

}  // namespace velmora::velm::application
