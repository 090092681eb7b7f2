// Fuzz target: runs the real reader and report over the input, handed to the
// reader in pieces of several sizes, and compares the output bytes and the
// exit status with a plain reference that reads the whole buffer byte by
// byte. Any difference traps.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "map_format.hpp"
#include "out_buffer.hpp"
#include "start_report.hpp"

namespace {

struct result {
    std::string out;
    int status;
};

// The report written plainly: whole buffer, byte by byte.
result reference_report(const std::uint8_t* data, std::size_t size) {
    const unsigned char signature[12] = {'Z', 'a', 'r', 'n', 'M', 'a', 'p', 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 12; ++i) {
        if (i >= size || data[i] != signature[i]) {
            return {"Not a Zarn map\n", 1};
        }
    }
    if (size < 24) {
        return {"", 0};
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
                return {out + "Truncated Zarn map\n", 1};
            }
            if ((le32(at) & 0x00200000U) != 0) {
                const std::int32_t middle = height / 2;
                const double latitude =
                    std::fabs(static_cast<double>(middle - y)) / static_cast<double>(middle) * 90.0;
                std::array<char, 96> line{};
                const int length =
                    std::isnan(latitude)
                        ? std::snprintf(line.data(), line.size(), "Start at %d %d Latitude nan\n", x, y)
                        : std::snprintf(line.data(), line.size(), "Start at %d %d Latitude %f\n", x, y,
                                        latitude);
                out.append(line.data(), static_cast<std::size_t>(length));
            }
            at += 4;
        }
    }
    return {out, 0};
}

// The buffers are large; building them in the same storage every time spares
// the fuzzer fresh pages on every input.
alignas(zarn::byte_source) unsigned char source_storage[sizeof(zarn::byte_source)];
alignas(zarn::out_buffer) unsigned char output_storage[sizeof(zarn::out_buffer)];

result real_report(const std::uint8_t* data, std::size_t size, std::vector<std::size_t> chunks,
                   std::size_t write_size) {
    zarn::testing::chunked_reader reader(
        std::string(reinterpret_cast<const char*>(data), size), std::move(chunks));
    zarn::byte_source* in = new (source_storage) zarn::byte_source(reader);
    zarn::testing::string_writer writer(write_size);
    zarn::out_buffer* out = new (output_storage) zarn::out_buffer(writer);
    const zarn::report_outcome outcome = zarn::report_starts(*in, *out);
    if (!out->flush()) {
        __builtin_trap();
    }
    std::destroy_at(out);
    std::destroy_at(in);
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
        chunks.push_back(1 + 2 * ((hash >> (i * 8)) & 0x3FU));
    }
    return chunks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const result expected = reference_report(data, size);
    const std::vector<std::pair<std::vector<std::size_t>, std::size_t>> ways = {
        {{zarn::READ_BUFFER_SIZE}, SIZE_MAX},
        {{1}, 7},
        {drawn_chunks(data, size), 1 + size % 61},
        {{zarn::READ_BUFFER_SIZE - 1, 2}, SIZE_MAX},
    };
    for (const auto& [chunks, write_size] : ways) {
        const result got = real_report(data, size, chunks, write_size);
        if (got.status != expected.status || got.out != expected.out) {
            std::fprintf(stderr, "mismatch: status %d, expected %d; output %zu bytes, expected %zu\n",
                         got.status, expected.status, got.out.size(), expected.out.size());
            __builtin_trap();
        }
    }
    return 0;
}
