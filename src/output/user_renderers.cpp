#include "output/user_renderers.hpp"

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::User;

const ColumnTable<User> kUser{{
    {"ID", [](const User& u) { return u.id; }},
    {"NAME", [](const User& u) { return u.name; }},
    {"EMAIL", [](const User& u) { return u.email; }},
    {"HANDLE", [](const User& u) { return u.handle; }},
}};

}  // namespace

void renderUser(const OutputWriter& writer, const User& user, std::string_view json) {
    renderDetail(writer, user, json, kUser);
}

}  // namespace velmora::velm::output
