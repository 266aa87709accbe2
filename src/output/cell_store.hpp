#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::velm::output {

/// The cells of a table with a fixed number of columns, kept end to end in one buffer: a long
/// list's table costs its text and an offset per cell, not a string (or a record) per cell.
class CellStore {
  public:
    explicit CellStore(std::size_t columns) : columns_(columns) {}

    /// Room for about `rows` rows, so that a long list's cells are not copied as they grow.
    void reserve(std::size_t rows) {
        constexpr std::size_t kTypicalCellBytes = 24;
        ends_.reserve(rows * columns_);
        text_.reserve(rows * columns_ * kTypicalCellBytes);
    }

    /// Appends the next cell; every `columns` cells make a row.
    void add(std::string_view cell) {
        text_.append(cell);
        ends_.push_back(text_.size());
    }

    std::size_t rows() const { return columns_ == 0 ? 0 : ends_.size() / columns_; }

    /// Cell `column` of row `row`.
    std::string_view cell(std::size_t row, std::size_t column) const {
        const std::size_t index = row * columns_ + column;
        const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(begin, ends_[index] - begin);
    }

  private:
    std::size_t columns_;
    std::string text_;
    std::vector<std::size_t> ends_;
};

}  // namespace velmora::velm::output
