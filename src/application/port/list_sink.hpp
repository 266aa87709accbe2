#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "records/api_result.hpp"

namespace velmora::velm::application::port {

/// Where a list operation puts its records, one by one as it reads them, when it is given one: a
/// command that only prints a long list then never holds all its records at once.
template <typename Record>
class ListSink {
  public:
    virtual ~ListSink() = default;

    /// False when the command prints the reply as received and reads no record: the reply is
    /// then only checked as a JSON list, failing as reading it would for one that is not.
    virtual bool wantsRecords() const = 0;

    /// Told, before the first record, about how many will come (a hint for reserving).
    virtual void expect(std::size_t /*count*/) {}

    virtual void take(Record&& record) = 0;
};

/// Keeps the records it is given, in order, or wants none.
template <typename Record>
class GatheringSink final : public ListSink<Record> {
  public:
    explicit GatheringSink(bool wanted = true) : wanted_(wanted) {}
    bool wantsRecords() const override { return wanted_; }
    void expect(std::size_t count) override { records.reserve(count); }
    void take(Record&& record) override { records.push_back(std::move(record)); }

    std::vector<Record> records;

  private:
    bool wanted_;
};

/// A list handed back whole, put into `sink` as a list operation given one would: what the
/// sink form of an operation does for a gateway that cannot stream (a test double). Returns the
/// reply body.
template <typename Record>
std::string putInto(ListSink<Record>& sink, records::ApiResult<std::vector<Record>> list) {
    if (sink.wantsRecords()) {
        for (Record& record : list.value) {
            sink.take(std::move(record));
        }
    }
    return std::move(list.rawJson);
}

}  // namespace velmora::velm::application::port
