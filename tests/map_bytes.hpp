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

// The tool's lines, as the tests expect them.
inline const std::string NOT_A_MAP = "Not a Zarn map\n";
inline const std::string TRUNCATED = "Truncated Zarn map\n";

inline std::string start_line(std::uint64_t column, std::uint64_t row,
                              const std::string& latitude) {
    return "Start at " + std::to_string(column) + " " + std::to_string(row) + " Latitude " +
           latitude + "\n";
}

// A byte_reader over a string that hands it out in pieces of the given sizes,
// cycling through them, as a pipe might.
class chunked_reader final : public byte_reader {
public:
    explicit chunked_reader(std::string bytes, std::vector<std::size_t> chunks = {})
        : bytes_(std::move(bytes)), chunks_(std::move(chunks)) {}

    ssize_t read(unsigned char* into, std::size_t size) override {
        ++calls_;
        std::size_t take = bytes_.size() - at_;
        if (!chunks_.empty()) {
            take = std::min(take, chunks_[next_chunk_++ % chunks_.size()]);
        }
        take = std::min(take, size);
        std::copy_n(bytes_.data() + at_, take, into);
        at_ += take;
        return static_cast<ssize_t>(take);
    }

    [[nodiscard]] int calls() const { return calls_; }

private:
    std::string bytes_;
    std::vector<std::size_t> chunks_;
    std::size_t at_ = 0;
    std::size_t next_chunk_ = 0;
    int calls_ = 0;
};

// A byte_writer into a string that takes at most `most_per_write` bytes a
// call, and fails with ENOSPC once it holds `fail_after` bytes.
class string_writer final : public byte_writer {
public:
    explicit string_writer(std::size_t most_per_write = SIZE_MAX, std::size_t fail_after = SIZE_MAX)
        : most_(most_per_write), fail_after_(fail_after) {}

    ssize_t write(const char* bytes, std::size_t size) override {
        if (text.size() >= fail_after_) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t take = std::min({size, most_, fail_after_ - text.size()});
        text.append(bytes, take);
        return static_cast<ssize_t>(take);
    }
    std::string text;

private:
    std::size_t most_;
    std::size_t fail_after_;
};

}  // namespace zarn::testing
