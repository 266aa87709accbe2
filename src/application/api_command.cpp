#include "application/api_command.hpp"

#include "application/api_request.hpp"
#include "application/file_or_standard_input.hpp"
#include "application/port/api_call_gateway.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

void checkApiOptions(const ParsedCommand& command) {
    (void)apiRequestOptionsOf(command);
}

int apiCall(const CommandContext& context) {
    const ApiRequestOptions options = apiRequestOptionsOf(context.command);
    port::HttpTransportRequest request;
    request.method = options.method;
    request.path = apiRequestPath(context.operand(0), context.resolvedConfig().config.serverUrl());
    if (!options.fieldsQuery.empty()) {
        // A query of the path's own comes first; the fields join it.
        const bool hasQuery = request.path.find('?') != std::string::npos;
        request.path += hasQuery ? "&" + options.fieldsQuery.substr(1) : options.fieldsQuery;
    }
    request.headers = options.headers;
    request.body = options.inputPath
                       ? readFileOrStandardInput(*options.inputPath, context.streams.in)
                       : options.fieldsBody;

    const port::ApiCallResult result = context.gateway().apiCalls().call(request);
    const port::HttpTransportResponse& answer = result.response;
    std::ostream& out = context.streams.out;
    if (options.includeHead && answer.statusCode != 0) {
        out << answer.version << ' ' << answer.statusCode;
        if (!answer.reason.empty()) {
            out << ' ' << answer.reason;
        }
        out << '\n';
        for (const port::HeaderField& field : answer.headers) {
            out << field.name << ": " << field.value << '\n';
        }
        out << '\n';
    }
    // --jq reads the JSON of a success; a failure's body, whatever it holds, is shown as it came.
    if (context.command.option("jq") && !result.failure && !answer.body.empty()) {
        context.writer.writeJson(answer.body);
    } else {
        out << answer.body;
    }
    if (result.failure) {
        out.flush();
        throw *result.failure;
    }
    return 0;
}

}  // namespace velmora::velm::application
