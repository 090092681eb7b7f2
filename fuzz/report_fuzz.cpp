// SPDX-License-Identifier: MIT
// Fuzz target: runs the real reader and report over the input, handed to the
// reader in pieces of several sizes, and compares the output bytes and the
// exit status with a plain reference that reads the whole buffer byte by
// byte. Any difference traps.
#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "map_format.hpp"
#include "out_buffer.hpp"
#include "line_end.hpp"
#include "start_report.hpp"

namespace {

const std::string EOL(zarn::LINE_END);

struct result {
    std::string out;
    int status;
};

// The report written plainly: whole buffer, byte by byte. With
// `read_error_at_end`, reading past the last byte fails instead of ending:
// the lines found so far stand, with no message, and the status is 1.
result reference_report(const std::uint8_t* data, std::size_t size, bool read_error_at_end) {
    const unsigned char signature[12] = {'Z', 'a', 'r', 'n', 'M', 'a', 'p', 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 12; ++i) {
        if (i >= size && read_error_at_end) {
            return {"", 1};
        }
        if (i >= size || data[i] != signature[i]) {
            return {"Not a Zarn map" + EOL, 1};
        }
    }
    if (size < 24) {
        return {"", read_error_at_end ? 1 : 0};
    }
    auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8U |
               static_cast<std::uint32_t>(data[at + 2]) << 16U |
               static_cast<std::uint32_t>(data[at + 3]) << 24U;
    };
    const auto width = static_cast<std::int32_t>(le32(16));
    const auto height = static_cast<std::int32_t>(le32(20));
    if (width <= 0 || height <= 0) {
        return {"", 0};  // an empty grid; the loops below would spin through the rows
    }
    std::string out;
    std::size_t at = 24;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (size - at < 4) {
                if (!read_error_at_end) {
                    out += "Truncated Zarn map";
                    out += EOL;
                }
                return {out, 1};
            }
            if ((le32(at) & 0x00200000U) != 0) {
                const std::int32_t middle = height / 2;
                const double latitude =
                    std::fabs(static_cast<double>(middle - y)) / static_cast<double>(middle) * 90.0;
                std::array<char, 96> line{};
                const int length =
                    std::isnan(latitude)
                        ? std::snprintf(line.data(), line.size(), "Start at %d %d Latitude nan", x, y)
                        : std::snprintf(line.data(), line.size(), "Start at %d %d Latitude %f", x, y,
                                        latitude);
                out.append(line.data(), static_cast<std::size_t>(length));
                out += EOL;
            }
            at += 4;
        }
    }
    return {out, 0};
}

// The tool's buffers are large; the same storage every time spares the fuzzer
// fresh pages on every input.
alignas(64) unsigned char read_storage[zarn::byte_source::DEFAULT_SIZE];
char write_storage[zarn::out_buffer::DEFAULT_SIZE];

struct way {
    std::vector<std::size_t> chunks;  // sizes of the reader's pieces, in turn
    std::size_t write_size;           // most bytes the writer takes a call
    std::size_t read_buffer;          // size of the byte_source's buffer
    std::size_t write_buffer;         // size of the out_buffer's buffer
    bool read_error_at_end = false;   // reading past the input fails
};

result real_report(const std::uint8_t* data, std::size_t size, const way& how) {
    zarn::testing::chunked_reader reader(std::string(reinterpret_cast<const char*>(data), size),
                                         how.chunks);
    if (how.read_error_at_end) {
        reader.fail_at(size, EIO);
    }
    zarn::byte_source in(reader, std::span<unsigned char>(read_storage, how.read_buffer));
    zarn::testing::string_writer writer(how.write_size);
    zarn::out_buffer out(writer, std::span<char>(write_storage, how.write_buffer));
    const zarn::report_outcome outcome = zarn::report_starts(in, out);
    if (!out.flush()) {
        __builtin_trap();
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
    const result expected = reference_report(data, size, false);
    const result expected_on_error = reference_report(data, size, true);
    constexpr std::size_t full_read = zarn::byte_source::DEFAULT_SIZE;
    constexpr std::size_t full_write = zarn::out_buffer::DEFAULT_SIZE;
    constexpr std::size_t least_write = zarn::out_buffer::MAX_ROOM;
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
        const result got = real_report(data, size, how);
        const result& want = how.read_error_at_end ? expected_on_error : expected;
        if (got.status != want.status || got.out != want.out) {
            std::fprintf(stderr, "mismatch: status %d, expected %d; output %zu bytes, expected %zu\n",
                         got.status, want.status, got.out.size(), want.out.size());
            __builtin_trap();
        }
    }
    return 0;
}
