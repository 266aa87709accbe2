#include "output/table_layout.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "output/display_width.hpp"

namespace velmora::velm::output {
namespace {

constexpr std::size_t columnGap = 2;

// Code points that a terminal shows two columns wide: Hangul Jamo, CJK, Hangul syllables, the
// compatibility and full-width forms, and the emoji blocks.
bool isWide(char32_t code) {
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
           (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1F64F) ||
           (code >= 0x1F900 && code <= 0x1F9FF) || (code >= 0x20000 && code <= 0x3FFFD);
}

// Combining diacritical marks take no column of their own.
bool isCombining(char32_t code) {
    return (code >= 0x0300 && code <= 0x036F) || (code >= 0x1AB0 && code <= 0x1AFF) ||
           (code >= 0x1DC0 && code <= 0x1DFF) || (code >= 0x20D0 && code <= 0x20FF) ||
           (code >= 0xFE20 && code <= 0xFE2F);
}

}  // namespace

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Most cells are ASCII, one column a byte, taken eight at a time; long tables measure
        // every cell twice.
        constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
        std::uint64_t word = 0;
        if (text.size() - i >= sizeof word &&
            (std::memcpy(&word, text.data() + i, sizeof word), (word & kHighBits) == 0)) {
            width += sizeof word;
            i += sizeof word;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++width;
            ++i;
            continue;
        }
        std::size_t length = 1;
        char32_t code = lead;
        if (lead >= 0xF0) {
            length = 4;
            code = lead & 0x07U;
        } else if (lead >= 0xE0) {
            length = 3;
            code = lead & 0x0FU;
        } else if (lead >= 0xC0) {
            length = 2;
            code = lead & 0x1FU;
        }
        // A malformed sequence counts byte by byte, as the bytes it is.
        bool wellFormed = lead < 0x80 || (lead >= 0xC0 && i + length <= text.size());
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0U) == 0x80U;
            code = (code << 6) | (next & 0x3FU);
        }
        if (!wellFormed) {
            length = 1;
            code = 0;
        }
        width += isCombining(code) ? 0 : isWide(code) ? 2 : 1;
        i += length;
    }
    return width;
}

namespace {

// Lines are gathered and written some tens of kilobytes at a time: the standard streams,
// synchronised with C's stdio, pay a call per write, which a table of many rows feels.
class LineBuffer {
  public:
    explicit LineBuffer(std::ostream& out) : out_(out) { text_.reserve(kFlushAt + 4096); }
    ~LineBuffer() { flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    std::string& text() { return text_; }

    void lineEnded() {
        if (text_.size() >= kFlushAt) {
            flush();
        }
    }

  private:
    static constexpr std::size_t kFlushAt = 64 * 1024;

    void flush() {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

    std::ostream& out_;
    std::string text_;
};

// Pads each cell to its column's width plus the gap, the last column too: every line ends with
// its trailing spaces. `cell(column)` is one of the line's `count` cells.
template <typename Cell>
void appendLine(std::string& line, std::size_t count, Cell cell,
                const std::vector<std::size_t>& widths) {
    for (std::size_t column = 0; column < count; ++column) {
        const std::string_view text = cell(column);
        line += text;
        const std::size_t width = displayWidth(text);
        if (width < widths[column] + columnGap) {
            line.append(widths[column] + columnGap - width, ' ');
        }
    }
    line += '\n';
}

// `cellCount(row)` is the number of cells row `row` has, `cellAt(row, column)` one of them.
template <typename CellCount, typename CellAt>
void writeTableWith(std::ostream& out, const TableRow& headers, std::size_t rowCount,
                    CellCount cellCount, CellAt cellAt) {
    std::vector<std::size_t> widths;
    widths.reserve(headers.size());
    for (const std::string& header : headers) {
        widths.push_back(displayWidth(header));
    }
    for (std::size_t row = 0; row < rowCount; ++row) {
        const std::size_t count = std::min(cellCount(row), widths.size());
        for (std::size_t column = 0; column < count; ++column) {
            widths[column] = std::max(widths[column], displayWidth(cellAt(row, column)));
        }
    }

    LineBuffer buffer(out);
    appendLine(
        buffer.text(), headers.size(),
        [&](std::size_t column) { return std::string_view(headers[column]); }, widths);
    buffer.lineEnded();
    for (std::size_t row = 0; row < rowCount; ++row) {
        appendLine(
            buffer.text(), std::min(cellCount(row), widths.size()),
            [&](std::size_t column) { return cellAt(row, column); }, widths);
        buffer.lineEnded();
    }
}

}  // namespace

void writeTable(std::ostream& out, const TableRow& headers, const std::vector<TableRow>& rows) {
    writeTableWith(
        out, headers, rows.size(), [&](std::size_t row) { return rows[row].size(); },
        [&](std::size_t row, std::size_t column) -> std::string_view { return rows[row][column]; });
}

void writeTable(std::ostream& out, const TableRow& headers, std::size_t rowCount,
                const std::function<TableRow(std::size_t)>& rowAt) {
    // Each row is made once to be measured and once to be written.
    std::size_t madeIndex = rowCount;
    TableRow made;
    const auto rowOf = [&](std::size_t row) -> const TableRow& {
        if (row != madeIndex) {
            made = rowAt(row);
            madeIndex = row;
        }
        return made;
    };
    writeTableWith(
        out, headers, rowCount, [&](std::size_t row) { return rowOf(row).size(); },
        [&](std::size_t row, std::size_t column) -> std::string_view {
            return rowOf(row)[column];
        });
}

void writeTable(std::ostream& out, const TableRow& headers, std::size_t rowCount,
                const std::function<std::string_view(std::size_t, std::size_t)>& cellAt) {
    writeTableWith(
        out, headers, rowCount, [&](std::size_t) { return headers.size(); }, cellAt);
}

}  // namespace velmora::velm::output
