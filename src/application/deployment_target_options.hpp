#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "application/parsed_command.hpp"
#include "records/deployment.hpp"

namespace velmora::velm::application {

/// The lifetime of an enrollment token: decimal digits only, above zero, within 64 bits.
std::uint64_t parseExpiresIn(std::string_view value);

/// The whole input stream for "-", else the whole file at the path as given.
std::string readOptionFile(std::string_view path, std::istream& in);

/// Checks that the text is a JSON object and returns its compact form.
std::string parseTargetConfiguration(std::string_view text);

/// The draft of `target create` from its operand and options.
records::DeploymentTargetDraft targetDraftForCreate(const application::ParsedCommand& command,
                                                    std::istream& in);

/// The draft of `target update`: the current target with the given options applied. Refuses a
/// command that changes nothing and --agent together with --clear-agent.
records::DeploymentTargetDraft targetDraftForUpdate(const application::ParsedCommand& command,
                                                    const records::DeploymentTarget& current,
                                                    std::istream& in);

}  // namespace velmora::velm::application
