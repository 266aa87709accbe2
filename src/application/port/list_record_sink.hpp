#pragma once

#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace velmora::velm::application::port {

/// Where a list operation's records go, one by one as they are decoded, instead of into the list
/// it returns: a command that only prints a long list then never holds all its records at once.
class ListRecordSink {
  public:
    virtual ~ListRecordSink() = default;

    /// False when the command prints the reply as received and reads no record: the reply is
    /// then only checked as a JSON list, failing as decoding would for one that is not.
    virtual bool wantsRecords() const = 0;

    /// Hands over one decoded record. A sink takes records of one kind; another kind is a
    /// programming error (std::logic_error).
    template <typename Record>
    void take(Record record) {
        accept(typeid(Record), &record);
    }

  private:
    // The gateway port cannot be a template, so the record's kind travels beside it.
    virtual void accept(const std::type_info& kind, void* record) = 0;
};

/// A sink for records of one kind.
template <typename Record>
class RecordSink : public ListRecordSink {
  protected:
    virtual void receive(Record&& record) = 0;

  private:
    void accept(const std::type_info& kind, void* record) final {
        if (kind != typeid(Record)) {
            throw std::logic_error("a list of another kind of record reached this sink");
        }
        receive(std::move(*static_cast<Record*>(record)));
    }
};

}  // namespace velmora::velm::application::port
