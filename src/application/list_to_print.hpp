#pragma once

#include "application/command_context.hpp"
#include "application/port/velmora_gateway.hpp"

namespace velmora::velm::application {

/// Calls `listOperation`, one gateway operation returning a list, for a command that prints the
/// list and nothing else. JSON output prints the reply as received and reads no record, so the
/// gateway is then asked for the checked body alone: a long list costs one quick pass over its
/// bytes instead of a decoding. Identifiers the operation needs must be resolved before, since
/// lists read there are wanted as records.
template <typename ListOperation>
auto listToPrint(const CommandContext& context, ListOperation&& listOperation) {
    if (!context.writer.isJson()) {
        return listOperation();
    }
    struct RecordsSkipped {
        explicit RecordsSkipped(port::VelmoraGateway& gateway) : gateway(gateway) {
            gateway.setListRecordsWanted(false);
        }
        ~RecordsSkipped() { gateway.setListRecordsWanted(true); }
        RecordsSkipped(const RecordsSkipped&) = delete;
        RecordsSkipped& operator=(const RecordsSkipped&) = delete;
        port::VelmoraGateway& gateway;
    };
    const RecordsSkipped skipped(context.gateway());
    return listOperation();
}

}  // namespace velmora::velm::application
