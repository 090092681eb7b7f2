// SPDX-License-Identifier: MIT
// Fuzz target: runs the real reader and report over the input, handed to the
// reader in pieces of several sizes, and compares the output bytes and the
// exit status with the tests' plain reference (reference_report.hpp). Any
// difference aborts.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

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

struct way {
    std::vector<std::size_t> chunks;  // sizes of the reader's pieces, in turn
    std::size_t write_size;           // most bytes the writer takes a call
    std::size_t read_buffer;          // size of the byte_source's buffer
    std::size_t write_buffer;         // size of the out_buffer's buffer
    bool read_error_at_end = false;   // reading past the input fails
};

reference_result real_report(const std::uint8_t* data, std::size_t size, const way& how) {
    zarn::testing::chunked_reader reader(
        std::string(reinterpret_cast<const char*>(data), size),
        {.chunks = how.chunks, .fail_at = how.read_error_at_end ? size : SIZE_MAX, .error = EIO});
    zarn::byte_source in(reader, std::span<unsigned char>(read_storage, how.read_buffer));
    zarn::testing::string_writer writer({.most_per_write = how.write_size});
    zarn::out_buffer out(writer, std::span<char>(write_storage, how.write_buffer));
    const zarn::report_outcome outcome = zarn::report_starts(in, out);
    if (!out.flush()) {
        std::abort();
    }
    return {writer.text, zarn::exit_status(outcome)};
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
    };
    for (const way& how : ways) {
        const reference_result got = real_report(data, size, how);
        const reference_result& want = how.read_error_at_end ? expected_on_error : expected;
        if (got.status != want.status || got.out != want.out) {
            std::fprintf(stderr, "mismatch: status %d, expected %d; output %zu bytes, expected %zu\n",
                         got.status, want.status, got.out.size(), want.out.size());
            std::abort();
        }
    }
    return 0;
}
