#pragma once

#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "application/command_context.hpp"
#include "application/port/list_record_sink.hpp"
#include "application/port/velmora_gateway.hpp"
#include "output/column_table.hpp"

namespace velmora::velm::application {

/// Sets the gateway's list record sink for as long as it lives.
class ListRecordSinkSet {
  public:
    ListRecordSinkSet(port::VelmoraGateway& gateway, port::ListRecordSink& sink)
        : gateway_(gateway) {
        gateway_.setListRecordSink(&sink);
    }
    ~ListRecordSinkSet() { gateway_.setListRecordSink(nullptr); }
    ListRecordSinkSet(const ListRecordSinkSet&) = delete;
    ListRecordSinkSet& operator=(const ListRecordSinkSet&) = delete;

  private:
    port::VelmoraGateway& gateway_;
};

/// Prints with `printer` the list that `listOperation` (one gateway operation returning a list)
/// returns, for a command that prints that list and nothing else. The gateway hands each record
/// to the printer as it is decoded, so a long list is held as the cells it prints rather than
/// as records; under JSON output the reply is printed as received and no record is decoded at
/// all. Identifiers the operation needs must be resolved before, since lists read there are
/// wanted whole.
template <typename Record, typename ListOperation>
void printList(const CommandContext& context, output::ListPrinter<Record> printer,
               ListOperation&& listOperation) {
    struct PrinterSink final : port::RecordSink<Record> {
        explicit PrinterSink(output::ListPrinter<Record>& printer) : printer(printer) {}
        bool wantsRecords() const override { return printer.wantsRecords(); }
        void receive(Record&& record) override { printer.add(record); }
        output::ListPrinter<Record>& printer;
    };
    PrinterSink sink(printer);
    const auto list = [&] {
        const ListRecordSinkSet set(context.gateway(), sink);
        return std::forward<ListOperation>(listOperation)();
    }();
    // A gateway may still hand the records back whole; they print all the same.
    for (const Record& record : list.value) {
        printer.add(record);
    }
    printer.print(list.rawJson);
}

/// Calls `listOperation` (one gateway operation returning a list) for a command that prints the
/// list whole, in a way of its own, and nothing else. Under JSON output the reply is printed as
/// received, so it is then only checked and comes back with no records.
template <typename ListOperation>
auto listToPrint(const CommandContext& context, ListOperation&& listOperation) {
    if (!context.writer.isJson()) {
        return std::forward<ListOperation>(listOperation)();
    }
    struct NoRecords final : port::ListRecordSink {
        bool wantsRecords() const override { return false; }

      private:
        void accept(const std::type_info&, void*) override {
            throw std::logic_error("a list printed as received was decoded");
        }
    };
    NoRecords sink;
    const ListRecordSinkSet set(context.gateway(), sink);
    return std::forward<ListOperation>(listOperation)();
}

}  // namespace velmora::velm::application
