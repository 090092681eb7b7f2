// SPDX-License-Identifier: MIT
// Test helpers: the bytes of small maps, the lines the tool prints, and a
// reader and a writer over strings that work in pieces, as pipes do.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "map_format.hpp"
#include "out_buffer.hpp"
#include "line_end.hpp"

namespace zarn::testing {

struct cell {
    std::int32_t column;
    std::int32_t row;
};

// Four bytes, least significant first.
inline std::string le32(std::uint32_t value) {
    std::string bytes;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFFU);
    }
    return bytes;
}

// The signature, the ignored field and the two dimensions.
inline std::string header_bytes(std::int32_t width, std::int32_t height,
                                std::uint32_t ignored = 0) {
    return std::string("ZarnMap\0\0\0\0\0", 12) + le32(ignored) +
           le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height));
}

// A whole map: every tile holds `fill` without the start flag, the tiles in
// `starts` hold `fill` with it. No grid when a dimension is zero or negative.
inline std::string map_bytes(std::int32_t width, std::int32_t height,
                             const std::vector<cell>& starts = {}, std::uint32_t fill = 0) {
    std::string bytes = header_bytes(width, height);
    if (width <= 0 || height <= 0) {
        return bytes;
    }
    std::vector<std::uint32_t> grid(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill & ~START_FLAG);
    for (const cell& start : starts) {
        grid.at(static_cast<std::size_t>(start.row) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(start.column)) = fill | START_FLAG;
    }
    for (const std::uint32_t word : grid) {
        bytes += le32(word);
    }
    return bytes;
}

// The tool's lines, as the tests expect them, with this system's line end.
inline const std::string EOL(LINE_END);
inline const std::string NOT_A_MAP = "Not a Zarn map" + EOL;
inline const std::string TRUNCATED = "Truncated Zarn map" + EOL;

inline std::string start_line(std::uint64_t column, std::uint64_t row,
                              const std::string& latitude) {
    return "Start at " + std::to_string(column) + " " + std::to_string(row) + " Latitude " +
           latitude + EOL;
}

// A byte_reader over a string that hands it out in pieces of the given sizes,
// cycling through them, as a pipe might.
class chunked_reader final : public byte_reader {
public:
    explicit chunked_reader(std::string bytes, std::vector<std::size_t> chunks = {})
        : bytes_(std::move(bytes)), chunks_(std::move(chunks)) {}

    io_result read(unsigned char* into, std::size_t size) override {
        ++calls_;
        if (at_ >= fail_at_) {
            return {0, error_};
        }
        std::size_t take = bytes_.size() - at_;
        if (!chunks_.empty()) {
            take = std::min(take, chunks_[next_chunk_++ % chunks_.size()]);
        }
        take = std::min({take, size, fail_at_ - at_});
        std::copy_n(bytes_.data() + at_, take, into);
        at_ += take;
        return {take, 0};
    }

    // From `at` bytes on, every read fails with `error`.
    void fail_at(std::size_t at, int error) {
        fail_at_ = at;
        error_ = error;
    }

    [[nodiscard]] int calls() const { return calls_; }

private:
    std::string bytes_;
    std::vector<std::size_t> chunks_;
    std::size_t at_ = 0;
    std::size_t next_chunk_ = 0;
    std::size_t fail_at_ = SIZE_MAX;
    int error_ = 0;
    int calls_ = 0;
};

// A byte_writer into a string that takes at most `most_per_write` bytes a
// call, and fails with ENOSPC once it holds `fail_after` bytes.
class string_writer final : public byte_writer {
public:
    explicit string_writer(std::size_t most_per_write = SIZE_MAX, std::size_t fail_after = SIZE_MAX)
        : most_(most_per_write), fail_after_(fail_after) {}

    io_result write(const char* bytes, std::size_t size) override {
        if (text.size() >= fail_after_) {
            return {0, ENOSPC};
        }
        const std::size_t take = std::min({size, most_, fail_after_ - text.size()});
        text.append(bytes, take);
        return {take, 0};
    }
    std::string text;

private:
    std::size_t most_;
    std::size_t fail_after_;
};

// A byte_source with storage of its own, of any size (the tool's by default).
class sized_source {
public:
    explicit sized_source(byte_reader& reader, std::size_t size = byte_source::DEFAULT_SIZE)
        : storage_(size), in_(reader, storage_) {}
    byte_source& operator*() { return in_; }
    byte_source* operator->() { return &in_; }

private:
    std::vector<unsigned char> storage_;
    byte_source in_;
};

// The bytes of a string coming in pieces through a byte_source of the given
// size: the reader's tests read `*in` and set faults on `reader`.
struct string_source {
    explicit string_source(std::string bytes, std::vector<std::size_t> chunks = {},
                    std::size_t buffer_size = byte_source::DEFAULT_SIZE)
        : reader(std::move(bytes), std::move(chunks)), in(reader, buffer_size) {}
    chunked_reader reader;
    sized_source in;
};

// An out_buffer with storage of its own, of any size from LEAST_ROOM up.
class test_output {
public:
    explicit test_output(byte_writer& writer, std::size_t size = out_buffer::DEFAULT_SIZE)
        : storage_(size), out_(writer, storage_) {}
    out_buffer& operator*() { return out_; }
    out_buffer* operator->() { return &out_; }

private:
    std::vector<char> storage_;
    out_buffer out_;
};

}  // namespace zarn::testing
