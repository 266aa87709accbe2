#include "output/user_renderers.hpp"

namespace velmora::velm::output {

void renderUser(const OutputWriter& writer, const records::User& user, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        // writeJson is the writer's one unconditional "text plus newline" primitive.
        writer.writeJson(user.id + '\n');
    } else {
        writer.printTable({"ID", "NAME", "EMAIL", "HANDLE"},
                          {{user.id, user.name, user.email, user.handle}});
    }
}

}  // namespace velmora::velm::output
