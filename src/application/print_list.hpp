#pragma once

#include <string>
#include <utility>
#include <vector>

#include "application/port/list_sink.hpp"
#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/api_result.hpp"

namespace velmora::velm::application {

/// Prints with `printer` the list that `listInto` (a gateway list operation in its sink form)
/// reads into the sink it is handed, for a command that prints that list and nothing else: each
/// record goes to the printer as it is decoded, so a long list is held as the cells it prints
/// rather than as records; under JSON output the reply is printed as received and no record is
/// decoded at all. Identifiers the operation needs must be resolved before.
template <typename Record, typename ListInto>
void printStreamedList(output::StreamedListPrinter<Record> printer, ListInto&& listInto) {
    struct PrinterSink final : port::ListSink<Record> {
        explicit PrinterSink(output::StreamedListPrinter<Record>& printer) : printer(printer) {}
        bool wantsRecords() const override { return printer.wantsRecords(); }
        void expect(std::size_t count) override { printer.expect(count); }
        void take(Record&& record) override { printer.add(record); }
        output::StreamedListPrinter<Record>& printer;
    };
    PrinterSink sink(printer);
    const std::string body = std::forward<ListInto>(listInto)(sink);
    printer.print(body);
}

/// The list that `listInto` (a gateway list operation in its sink form) reads, for a command
/// that prints it whole with a renderer of its own. Under JSON output the reply is printed as
/// received, so it is then only checked and comes back with no records.
template <typename Record, typename ListInto>
records::ApiResult<std::vector<Record>> listForRenderer(const output::OutputWriter& writer,
                                                        ListInto&& listInto) {
    port::GatheringSink<Record> sink(!writer.isJson());
    std::string body = std::forward<ListInto>(listInto)(sink);
    return {std::move(sink.records), std::move(body)};
}

}  // namespace velmora::velm::application
