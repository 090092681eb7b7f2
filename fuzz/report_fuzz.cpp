// SPDX-License-Identifier: MIT
// Fuzz target: runs the real reader and report over the input, handed to the
// reader in pieces of several sizes, and in some ways through the flushing
// reader, whose decisions (would a read wait, what the clock says) follow
// the input's own bytes; and compares the output bytes and the exit status
// with the tests' plain reference (reference_report.hpp), which holds
// whenever the lines go out. Any difference aborts.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "flushing_reader.hpp"
#include "map_bytes.hpp"
#include "map_format.hpp"
#include "out_buffer.hpp"
#include "reference_report.hpp"
#include "start_report.hpp"

namespace {

using zarn::testing::reference_result;

// The tool's buffers are large; the same storage every time spares the fuzzer
// fresh pages on every input.
unsigned char read_storage[zarn::byte_source::DEFAULT_SIZE];
char write_storage[zarn::out_buffer::DEFAULT_SIZE];

// Whether the flushing reader stands in front of the input, and as what.
enum class flushing { none, file_or_pipe, terminal };

struct way {
    std::vector<std::size_t> chunks;  // sizes of the reader's pieces, in turn
    std::size_t write_size;           // most bytes the writer takes a call
    std::size_t read_buffer;          // size of the byte_source's buffer
    std::size_t write_buffer;         // size of the out_buffer's buffer
    bool read_error_at_end = false;   // reading past the input fails
    flushing through = flushing::none;
    std::size_t write_error_after = SIZE_MAX;  // the writer fails once it holds this much
};

// The flushing reader's watch, its answers drawn from the input's bytes,
// read from the end backwards and over again: a byte's top bit says whether
// a read would wait, and each reading of the clock moves it on by a byte's
// value in ms (0 to 255, either side of the reader's bound).
class drawn_watch final : public zarn::input_watch {
public:
    drawn_watch(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool read_would_wait() override { return (next() & 0x80U) != 0; }
    std::uint64_t now_ms() override {
        now_ms_ += next();
        return now_ms_;
    }

private:
    std::uint8_t next() {
        if (size_ == 0) {
            return 0;
        }
        const std::uint8_t byte = data_[size_ - 1 - at_ % size_];
        ++at_;
        return byte;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint64_t now_ms_ = 0;
};

// The output and the status, as the tool ends a run: a write that failed,
// during the walk or at the last flush, makes the status 1.
reference_result real_report(const std::uint8_t* data, std::size_t size, const way& how) {
    zarn::testing::chunked_reader reader(
        std::string(reinterpret_cast<const char*>(data), size),
        {.chunks = how.chunks, .fail_at = how.read_error_at_end ? size : SIZE_MAX, .error = EIO});
    zarn::testing::string_writer writer(
        {.most_per_write = how.write_size, .fail_after = how.write_error_after});
    zarn::out_buffer out(writer, std::span<char>(write_storage, how.write_buffer));
    drawn_watch watch(data, size);
    zarn::flushing_reader flushing_input(reader, watch, out, how.through == flushing::terminal);
    zarn::byte_reader* const input =
        how.through == flushing::none ? static_cast<zarn::byte_reader*>(&reader) : &flushing_input;
    zarn::byte_source in(*input, std::span<unsigned char>(read_storage, how.read_buffer));
    const zarn::report_outcome outcome = zarn::report_starts(in, out);
    const bool written = out.flush();
    if (outcome == zarn::report_outcome::output_failed && written) {
        std::abort();
    }
    return {writer.text, written ? zarn::exit_status(outcome) : EXIT_FAILURE};
}

// Piece sizes drawn from the input itself: a hash of it picks odd sizes.
std::vector<std::size_t> drawn_chunks(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 1099511628211ULL;
    }
    std::vector<std::size_t> chunks;
    chunks.reserve(4);
    for (int i = 0; i < 4; ++i) {
        chunks.push_back(1 + 2 * static_cast<std::size_t>((hash >> (i * 8)) & 0x3FU));
    }
    return chunks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const reference_result expected = zarn::testing::reference_report(input, false);
    const reference_result expected_on_error =
        zarn::testing::reference_report(input, true);
    constexpr std::size_t full_read = zarn::byte_source::DEFAULT_SIZE;
    constexpr std::size_t full_write = zarn::out_buffer::DEFAULT_SIZE;
    constexpr std::size_t least_write = zarn::out_buffer::LEAST_ROOM;
    const std::vector<way> ways = {
        {{full_read}, SIZE_MAX, full_read, full_write},
        {{1}, 7, full_read, full_write},
        {drawn_chunks(data, size), 1 + size % 61, full_read, full_write},
        {{full_read - 1, 2}, SIZE_MAX, full_read, full_write},
        // Small buffers: words, headers and lines straddle both edges.
        {{full_read}, SIZE_MAX, 4 + size % 29, least_write + size % 37},
        {drawn_chunks(data, size), 1 + size % 13, 7, least_write},
        // A read error where the input would end.
        {drawn_chunks(data, size), SIZE_MAX, full_read, full_write, true},
        {{3}, 1 + size % 13, 5 + size % 11, least_write, true},
        // Through the flushing reader: whenever the lines go out, they are
        // the same lines.
        {drawn_chunks(data, size), SIZE_MAX, full_read, full_write, false, flushing::file_or_pipe},
        {drawn_chunks(data, size), 1 + size % 7, 5 + size % 11, least_write, false,
         flushing::file_or_pipe},
        {{1 + size % 5}, SIZE_MAX, 4 + size % 29, least_write + size % 37, false,
         flushing::terminal},
        {drawn_chunks(data, size), 1 + size % 13, 7, least_write, true, flushing::file_or_pipe},
        // A write that fails part of the way: what the writer took is the
        // start of the output, and the status is 1.
        {drawn_chunks(data, size), 1 + size % 13, 5 + size % 11, least_write, false,
         flushing::file_or_pipe, size % 101},
        {{full_read}, SIZE_MAX, full_read, full_write, false, flushing::terminal, size % 53},
    };
    for (const way& how : ways) {
        const reference_result got = real_report(data, size, how);
        reference_result want = how.read_error_at_end ? expected_on_error : expected;
        if (want.out.size() > how.write_error_after) {
            want = {want.out.substr(0, how.write_error_after), EXIT_FAILURE};
        }
        if (got.status != want.status || got.out != want.out) {
            std::fprintf(stderr, "mismatch: status %d, expected %d; output %zu bytes, expected %zu\n",
                         got.status, want.status, got.out.size(), want.out.size());
            std::abort();
        }
    }
    return 0;
}
