/*
 * Plain value types for named groups of variables and of secrets. A group owns its entries by
 * value, so copying it copies the whole list, and the defaulted comparisons go member by member
 * into that list, where order counts. The group types differ in their entries: a variable carries
 * its value, a secret just a flag.
 */
#pragma once

#include <string>
#include <vector>

namespace velmora::velm::records {

struct Variable {
    std::string id;
    std::string name;
    std::string value;

    bool operator==(const Variable&) const = default;
};

struct VariableGroup {
    std::string id;
    std::string name;
    std::string description;
    std::string ownerId;
    std::vector<Variable> variables;
    std::string created;
    std::string updated;

    bool operator==(const VariableGroup&) const = default;
};

/// The service never returns secret values, only whether one is configured.
struct SecretEntry {
    std::string id;
    std::string name;
    bool configured = false;

    bool operator==(const SecretEntry&) const = default;
};

struct SecretGroup {
    std::string id;
    std::string name;
    std::string description;
    std::string ownerId;
    std::vector<SecretEntry> secrets;
    std::string created;
    std::string updated;

    bool operator==(const SecretGroup&) const = default;
};

}  // namespace velmora::velm::records
