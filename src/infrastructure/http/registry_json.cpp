/*
 * Turns JSON reply values into registry records, and registry updates and token drafts into JSON
 * request bodies. Each decoder builds its record in a single expression from the readers of
 * json_fields.hpp; nothing is kept between calls, so the functions can be called in any order.
 * Nested lists are handled by passing one decoder to a list reader, as cleanup results do with
 * images and repositories with artifacts. The token decoder is a template because it accepts both
 * a parsed tree and a list element as read.
 */
#include "infrastructure/http/registry_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

Registry decodeRegistry(const json& value) {
    // Designated initialisers have to follow the order in which the record declares its fields, so
    // reordering Registry means reordering these lines too.
    return Registry{
        .id = readText(value, "id"),
        .projectId = readText(value, "projectId"),
        .ownerHandle = readText(value, "ownerHandle"),
        .projectSlug = readText(value, "projectSlug"),
        .repository = readText(value, "repository"),
        .visibility = readText(value, "visibility"),
        .status = readText(value, "status"),
        .quotaBytes = readNumber<std::uint64_t>(value, "quotaBytes"),
        .logicalUsageBytes = readNumber<std::uint64_t>(value, "logicalUsageBytes"),
        .quotaExceededPolicy = readText(value, "quotaExceededPolicy"),
        .created = readText(value, "created"),
        .updated = readText(value, "updated"),
    };
}

RegistryImage decodeRegistryImage(const json& value) {
    // The tags are looked up only in an object; any other value gets an empty tag list without
    // readTextList being called.
    return RegistryImage{
        .repository = readText(value, "repository"),
        .digest = readText(value, "digest"),
        .tags = value.is_object() ? readTextList(value, "tags") : std::vector<std::string>{},
        .pushedAt = readText(value, "pushedAt"),
    };
}

RegistryCleanupResult decodeRegistryCleanupResult(const json& value) {
    return RegistryCleanupResult{
        .applied = readFlag(value, "applied"),
        .usageBytes = readNumber<std::uint64_t>(value, "usageBytes"),
        .projectedUsageBytes = readNumber<std::uint64_t>(value, "projectedUsageBytes"),
        .quotaBytes = readNumber<std::uint64_t>(value, "quotaBytes"),
        .totalImages = readNumber<std::uint64_t>(value, "totalImages"),
        .protectedImages = readNumber<std::uint64_t>(value, "protectedImages"),
        .images = readArrayList(value, "images", decodeRegistryImage),
    };
}

RegistryArtifact decodeRegistryArtifact(const json& value) {
    return RegistryArtifact{
        .digest = readText(value, "digest"),
        .tag = readText(value, "tag"),
        .mediaType = readText(value, "mediaType"),
        .sizeBytes = readNumber<std::uint64_t>(value, "sizeBytes"),
        .pushedAt = readText(value, "pushedAt"),
    };
}

RegistryRepository decodeRegistryRepository(const json& value) {
    return RegistryRepository{
        .repository = readText(value, "repository"),
        .component = readText(value, "component"),
        .artifacts = readWalkedList(value, "artifacts", decodeRegistryArtifact),
    };
}

// The body lives here and not in the header, so the decoder links only for the argument types
// instantiated below it.
template <typename Value>
RegistryToken DecodeRegistryToken::operator()(const Value& value) const {
    return RegistryToken{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .prefix = readText(value, "prefix"),
        .permissions = readTextList(value, "permissions"),
        .expiresAt = readOptionalText(value, "expiresAt"),
        .revokedAt = readOptionalText(value, "revokedAt"),
        .lastUsedAt = readOptionalText(value, "lastUsedAt"),
        .created = readText(value, "created"),
        .secret = readOptionalText(value, "secret"),
    };
}
// decodeElement passes the ListElement form for a plain object and the json tree otherwise, so
// both instantiations are needed.
template RegistryToken DecodeRegistryToken::operator()(const json&) const;
template RegistryToken DecodeRegistryToken::operator()(const ListElement&) const;

// Starts from an empty object, because a default json value is null: an update with nothing set
// encodes as {}. The tests are for presence, not value, so a quota of 0 that is set is still sent.
json encodeRegistryUpdate(const RegistryUpdate& update) {
    json body = json::object();
    if (update.visibility) {
        body["visibility"] = *update.visibility;
    }
    if (update.quotaExceededPolicy) {
        body["quotaExceededPolicy"] = *update.quotaExceededPolicy;
    }
    if (update.quotaBytes) {
        body["quotaBytes"] = *update.quotaBytes;
    }
    return body;
}

json encodeRegistryTokenDraft(const RegistryTokenDraft& draft) {
    // An absent expiry is sent as an explicit null, not left out as encodeRegistryUpdate does.
    // Both branches are wrapped in json so that the conditional has one type.
    return json{
        {"expiresAt", draft.expiresAt ? json(*draft.expiresAt) : json(nullptr)},
        {"name", draft.name},
        {"permissions", draft.permissions},
    };
}

}  // namespace velmora::velm::infrastructure::http
