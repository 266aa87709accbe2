#include "application/deployment_target_options.hpp"

#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "application/option_values.hpp"
#include "application/prompts.hpp"
#include "config/utf8_path.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

std::string parseKind(std::string_view value) {
    return parseEnumOption(value, kTargetKinds, "kind");
}

std::string parseStrategy(std::string_view value) {
    return parseEnumOption(value, kUpdateStrategies, "strategy");
}

std::string readConfigurationOption(std::string_view path, std::istream& in) {
    return parseTargetConfiguration(readOptionFile(path, in));
}

}  // namespace

std::uint64_t parseExpiresIn(std::string_view value) {
    std::uint64_t seconds = 0;
    const char* end = value.data() + value.size();
    const bool digitsOnly =
        !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digitsOnly || std::from_chars(value.data(), end, seconds).ptr != end || seconds == 0) {
        throw std::invalid_argument("--expires-in must be a positive integer");
    }
    return seconds;
}

std::string readOptionFile(std::string_view path, std::istream& in) {
    if (path == "-") {
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const std::filesystem::path file = config::pathFromUtf8(path);
    std::error_code ignored;
    std::ifstream stream;
    if (!std::filesystem::is_directory(file, ignored)) {
        stream.open(file, std::ios::binary);
    }
    if (!stream.is_open()) {
        throw std::runtime_error("cannot open file: " + std::string(path));
    }
    std::string content{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        throw std::runtime_error("cannot read file: " + std::string(path));
    }
    return content;
}

std::string parseTargetConfiguration(std::string_view text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw std::invalid_argument(std::string("cannot parse deployment target configuration: ") +
                                    error.what());
    }
    if (!document.is_object()) {
        throw std::invalid_argument("deployment target configuration must be a JSON object");
    }
    return output::toCompactJson(document);
}

records::DeploymentTargetDraft targetDraftForCreate(const application::ParsedCommand& command,
                                                    std::istream& in) {
    records::DeploymentTargetDraft draft;
    if (const auto agent = command.option("agent")) {
        draft.agentId = std::string(*agent);
    }
    draft.name = std::string(command.operand(0));
    draft.referenceName = std::string(requiredOption(command, "reference"));
    draft.targetKind = parseKind(requiredOption(command, "kind"));
    draft.updateStrategy = parseStrategy(requiredOption(command, "strategy"));
    draft.configuration = readConfigurationOption(requiredOption(command, "config"), in);
    return draft;
}

records::DeploymentTargetDraft targetDraftForUpdate(const application::ParsedCommand& command,
                                                    const records::DeploymentTarget& current,
                                                    std::istream& in) {
    const auto agent = command.option("agent");
    const auto name = command.option("name");
    const auto reference = command.option("reference");
    const auto kind = command.option("kind");
    const auto strategy = command.option("strategy");
    const auto configuration = command.option("config");
    const bool clearAgent = command.hasFlag("clear-agent");
    if (!agent && !name && !reference && !kind && !strategy && !configuration && !clearAgent) {
        throw std::invalid_argument("target update requires at least one changed field");
    }
    if (agent && clearAgent) {
        throw std::invalid_argument("--agent and --clear-agent cannot be used together");
    }
    records::DeploymentTargetDraft draft;
    if (agent) {
        draft.agentId = std::string(*agent);
    } else if (!clearAgent) {
        draft.agentId = current.agentId;
    }
    draft.name = name ? std::string(*name) : current.name;
    draft.referenceName = reference ? std::string(*reference) : current.referenceName;
    draft.targetKind = kind ? parseKind(*kind) : current.targetKind;
    draft.updateStrategy = strategy ? parseStrategy(*strategy) : current.updateStrategy;
    draft.configuration =
        configuration ? readConfigurationOption(*configuration, in) : current.configuration;
    return draft;
}

}  // namespace velmora::velm::application
