// SPDX-License-Identifier: MIT
// Test helpers: the bytes of small maps, the lines the tool prints, and the
// one reader and the one writer of the tests, over strings, each set up to
// work in pieces, as pipes do, and to fail where a test wants it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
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

// What a chunked_reader does besides handing out its bytes.
struct reader_setup {
    // The sizes of its pieces, in turn and over again, as a pipe might give
    // them; none: as much as each read asks for.
    std::vector<std::size_t> chunks = {};
    // From this many bytes on, every read fails with `error`.
    std::size_t fail_at = SIZE_MAX;
    int error = EIO;
    // What `read_would_wait()` answers: true for input like a pipe's.
    bool waits = false;
    // How long each read takes on the reader's clock (`now_ms()`), which
    // moves only then: a slow file's reads, with no time spent in between.
    std::uint64_t ms_per_read = 0;
};

// The one reader of the tests: a byte_reader over a string, configured by a
// reader_setup, and the input_watch of that input. `before_read`, when set,
// is called at each read with the bytes handed out so far, before the read
// and before its time passes: a test notes there what the output held at
// that moment.
class chunked_reader final : public byte_reader, public input_watch {
public:
    explicit chunked_reader(std::string bytes, reader_setup setup = {})
        : bytes_(std::move(bytes)), setup_(std::move(setup)) {}

    io_result read(unsigned char* into, std::size_t size) override {
        ++calls_;
        if (before_read) {
            before_read(at_);
        }
        now_ms_ += setup_.ms_per_read;
        if (at_ >= setup_.fail_at) {
            return {0, setup_.error};
        }
        std::size_t take = bytes_.size() - at_;
        if (!setup_.chunks.empty()) {
            take = std::min(take, setup_.chunks[next_chunk_++ % setup_.chunks.size()]);
        }
        take = std::min({take, size, setup_.fail_at - at_});
        std::copy_n(bytes_.data() + at_, take, into);
        at_ += take;
        return {take, 0};
    }
    bool read_would_wait() override { return setup_.waits; }
    std::uint64_t now_ms() override { return now_ms_; }

    [[nodiscard]] int calls() const { return calls_; }
    std::function<void(std::size_t handed_out)> before_read;

private:
    std::string bytes_;
    reader_setup setup_;
    std::size_t at_ = 0;
    std::size_t next_chunk_ = 0;
    int calls_ = 0;
    std::uint64_t now_ms_ = 0;
};

// What a string_writer does besides keeping what it takes.
struct writer_setup {
    // The most that one write takes; 0: every write takes nothing, and says
    // no error either.
    std::size_t most_per_write = SIZE_MAX;
    // Once it holds this many bytes, writes fail with `error`: at once with
    // 0, never with SIZE_MAX.
    std::size_t fail_after = SIZE_MAX;
    int error = ENOSPC;
    // Refuses one write only, then takes all again: a caller that went on
    // after a refusal would show it.
    bool refuses_once = false;
    // What `close()` answers.
    int close_error = 0;
    // A log that another writer shares, as a terminal or a `2>&1` file
    // shares both streams: what this one takes goes there too.
    std::string* log = nullptr;
};

// The one writer of the tests: a byte_writer into a string, configured by a
// writer_setup. It keeps what it took (`text`), the size of each write that
// took anything (`writes`) and how often it was closed.
class string_writer final : public byte_writer {
public:
    explicit string_writer(const writer_setup& setup = {}) : setup_(setup) {}

    io_result write(const char* bytes, std::size_t size) override {
        const bool limited = !(setup_.refuses_once && refused_);
        if (limited && text.size() >= setup_.fail_after) {
            refused_ = true;
            return {0, setup_.error};
        }
        std::size_t take = std::min(size, setup_.most_per_write);
        if (limited) {
            take = std::min(take, setup_.fail_after - text.size());
        }
        text.append(bytes, take);
        if (take > 0) {
            writes.push_back(take);
        }
        if (setup_.log != nullptr) {
            setup_.log->append(bytes, take);
        }
        return {take, 0};
    }
    int close() override {
        ++closes;
        return setup_.close_error;
    }

    std::string text;
    std::vector<std::size_t> writes;
    int closes = 0;

private:
    writer_setup setup_;
    bool refused_ = false;
};

// A byte_source or an out_buffer with storage of its own, of any size (the
// tool's by default; an out_buffer's from LEAST_ROOM up).
template <class Stream, class Byte>
class with_storage {
public:
    template <class End>
    explicit with_storage(End& end, std::size_t size = Stream::DEFAULT_SIZE)
        : storage_(size), stream_(end, storage_) {}
    Stream& operator*() { return stream_; }
    Stream* operator->() { return &stream_; }

private:
    std::vector<Byte> storage_;
    Stream stream_;
};
using sized_source = with_storage<byte_source, unsigned char>;
using test_output = with_storage<out_buffer, char>;

// The bytes of a string coming in pieces through a byte_source of the given
// size: the reader's tests read `*in` and look at `reader`.
struct string_source {
    explicit string_source(std::string bytes, reader_setup setup = {},
                           std::size_t buffer_size = byte_source::DEFAULT_SIZE)
        : reader(std::move(bytes), std::move(setup)), in(reader, buffer_size) {}
    chunked_reader reader;
    sized_source in;
};

}  // namespace zarn::testing
