// SPDX-License-Identifier: MIT
#include "start_report.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "line_end.hpp"

namespace zarn {

namespace {

constexpr std::string_view NOT_A_MAP = "Not a Zarn map";
constexpr std::string_view TRUNCATED = "Truncated Zarn map";
constexpr std::string_view LINE_START = "Start at ";
constexpr std::string_view LATITUDE_LABEL = " Latitude ";
// A one-row map's latitude is 0 / 0, a NaN whose sign bit x86 sets:
// std::to_chars would print it as "-nan".
constexpr std::string_view NAN_TEXT = "nan";

constexpr std::size_t INT32_TEXT_MAX = 11;  // "-2147483648"

// Makes start lines, "Start at <column>" + " <row> Latitude <latitude>" and
// the line end, and holds the walk's one position: the tile whose line it
// makes. The row's part is made once per row that has a start tile; along a
// run of start tiles the column's digits are counted up in place.
class start_line_maker {
public:
    static constexpr std::size_t HEAD_CAPACITY = 32;
    static constexpr std::size_t TAIL_CAPACITY = 48;
    static constexpr std::size_t MAX_LINE = HEAD_CAPACITY + TAIL_CAPACITY;
    static_assert(LINE_START.size() + INT32_TEXT_MAX <= HEAD_CAPACITY);
    static_assert(1 + INT32_TEXT_MAX + LATITUDE_LABEL.size() + LATITUDE_MAX + LINE_END.size() <=
                  TAIL_CAPACITY);
    static_assert(MAX_LINE <= out_buffer::LEAST_ROOM);

    // Stands at the first tile of a map of `width` columns and `height` rows,
    // both positive.
    start_line_maker(std::uint64_t width, std::int32_t height) : width_(width), height_(height) {
        std::memcpy(head_.data(), LINE_START.data(), LINE_START.size());
        set_column(0);
        set_row(0);
    }

    // Moves forward to tile number `tile` of the grid, counted in grid order
    // from 0. Within the current row that costs a subtraction.
    void move_to(std::uint64_t tile) {
        std::uint64_t column = tile - row_start_;
        if (column >= width_) {
            set_row(tile / width_);
            column = tile - row_start_;
        }
        if (column != column_) {
            set_column(column);
        }
    }

    // Moves to the next tile of the same row. The last digit lives in a
    // register and is patched into each line; the stored digits change only
    // on a carry, since reading them back right after a byte store to them
    // would stall every line. (Counted up in place instead, the dense case
    // of bench/run, 4096 x 4096 start tiles, is slower: measure it there
    // before changing this.)
    void next_column() {
        ++column_;
        if (last_digit_ != '9') {
            ++last_digit_;
            return;
        }
        last_digit_ = '0';
        char* const first = head_.data() + LINE_START.size();
        for (char* digit = head_.data() + head_size_ - 2; digit >= first; --digit) {
            if (*digit != '9') {
                ++*digit;
                return;
            }
            *digit = '0';
        }
        set_column(column_);  // all nines: one digit more
    }

    // The tiles from this one to the end of its row, this one included.
    [[nodiscard]] std::uint64_t left_in_row() const { return width_ - column_; }

    // Writes the line of the current tile at `line`, which has room for
    // MAX_LINE bytes; returns its end.
    char* write(char* line) const {
        // Copying whole fixed arrays is cheaper than copies of variable length.
        std::memcpy(line, head_.data(), HEAD_CAPACITY);
        std::memcpy(line + head_size_, tail_.data(), TAIL_CAPACITY);
        line[head_size_ - 1] = last_digit_;
        return line + head_size_ + tail_size_;
    }

private:
    void set_column(std::uint64_t column) {
        char* digits = head_.data() + LINE_START.size();
        head_size_ = static_cast<std::size_t>(
            std::to_chars(digits, digits + INT32_TEXT_MAX, column).ptr - head_.data());
        last_digit_ = head_[head_size_ - 1];
        column_ = column;
    }

    void set_row(std::uint64_t row) {
        const auto y = static_cast<std::int32_t>(row);
        char* out = tail_.data();
        *out++ = ' ';
        out = std::to_chars(out, out + INT32_TEXT_MAX, y).ptr;
        std::memcpy(out, LATITUDE_LABEL.data(), LATITUDE_LABEL.size());
        out += LATITUDE_LABEL.size();
        out = format_latitude(out, height_, y);
        out = std::copy(LINE_END.begin(), LINE_END.end(), out);
        tail_size_ = static_cast<std::size_t>(out - tail_.data());
        row_start_ = row * width_;
    }

    std::uint64_t width_;
    std::int32_t height_;
    // The current tile. head_ holds "Start at " and the digits of column_,
    // head_size_ bytes, except that its last digit is stale after
    // next_column: the true one is last_digit_, which write() puts in.
    // tail_ holds the part of the row that starts at tile row_start_,
    // tail_size_ bytes.
    std::uint64_t column_ = 0;
    std::uint64_t row_start_ = 0;
    std::size_t head_size_ = 0;
    std::size_t tail_size_ = 0;
    char last_digit_ = '0';
    std::array<char, HEAD_CAPACITY> head_{};
    std::array<char, TAIL_CAPACITY> tail_{};
};

// Writes the lines of the start tiles among the whole words of `words`, the
// words of the grid from tile number `first_tile` on. From start tile to start
// tile the line maker moves forward, and along each run of start tiles within
// a row column by column. The output pointer is a local, so that it can live
// in a register.
void write_span_lines(std::span<const unsigned char> words, std::uint64_t first_tile,
                      start_line_maker& lines, out_buffer& out) {
    const std::size_t count = words.size() / TILE_WORD_SIZE;
    char* cursor = out.next();
    const char* const room_end = out.end() - start_line_maker::MAX_LINE;
    for (std::size_t index = next_start(words, 0); index < count;
         index = next_start(words, index)) {
        lines.move_to(first_tile + index);
        const std::uint64_t row_left = lines.left_in_row();
        const std::size_t run_end =
            row_left < count - index ? index + static_cast<std::size_t>(row_left) : count;
        for (;;) {
            if (cursor > room_end) {
                out.commit(cursor);
                cursor = out.make_room();
            }
            cursor = lines.write(cursor);
            ++index;
            if (index == run_end ||
                !is_start(load_tile_word(words.data() + index * TILE_WORD_SIZE))) {
                break;
            }
            lines.next_column();
        }
    }
    out.commit(cursor);
}

// Walks a grid of `width` × `height` tiles, both positive, span by span.
report_outcome walk_grid(byte_source& in, out_buffer& out, std::int32_t width,
                         std::int32_t height) {
    const std::uint64_t tiles =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    start_line_maker lines(static_cast<std::uint64_t>(width), height);
    for (std::uint64_t walked = 0; walked < tiles;) {
        const std::uint64_t remaining = tiles - walked;
        const std::span<const unsigned char> words = in.next_word_bytes(remaining);
        if (words.empty()) {
            // An output that failed ends the input too (flushing_reader):
            // that is no fault of the map.
            if (out.failed()) {
                return report_outcome::output_failed;
            }
            if (in.error() != 0) {
                return report_outcome::read_failed;
            }
            out.put(TRUNCATED);
            out.put(LINE_END);
            return report_outcome::truncated;
        }
        write_span_lines(words, walked, lines, out);
        walked += words.size() / TILE_WORD_SIZE;
        if (out.failed()) {
            return report_outcome::output_failed;
        }
    }
    return report_outcome::complete;
}

}  // namespace

int exit_status(report_outcome outcome) {
    return outcome == report_outcome::complete ? EXIT_SUCCESS : EXIT_FAILURE;
}

char* format_latitude(char* out, std::int32_t height, std::int32_t y) {
    const std::int32_t middle = height / 2;
    const std::int32_t distance = middle - y;
    const double latitude =
        std::abs(static_cast<double>(distance)) / static_cast<double>(middle) * 90.0;
    if (std::isnan(latitude)) {
        return std::copy_n(NAN_TEXT.data(), NAN_TEXT.size(), out);
    }
    return std::to_chars(out, out + LATITUDE_MAX, latitude, std::chars_format::fixed, 6).ptr;
}

report_outcome report_starts(byte_source& in, out_buffer& out) {
    const std::optional<map_header> header = read_map_header(in);
    if (in.error() != 0) {
        return report_outcome::read_failed;
    }
    if (!header) {
        out.put(NOT_A_MAP);
        out.put(LINE_END);
        return report_outcome::not_a_map;
    }
    if (header->width <= 0 || header->height <= 0) {
        return report_outcome::complete;
    }
    return walk_grid(in, out, header->width, header->height);
}

}  // namespace zarn
