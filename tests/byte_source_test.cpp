// SPDX-License-Identifier: MIT
// The buffered byte source: words split across reads and buffer edges, cut
// words, and read errors kept as a final end.
#include "byte_source.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "map_format.hpp"

namespace zarn {
namespace {

using testing::header_bytes;
using testing::le32;
using testing::string_source;

// Reads all whole words through next_word_bytes and returns them with the number
// of bytes left over at the end.
std::pair<std::vector<std::uint32_t>, std::size_t> drain_words(byte_source& in) {
    std::vector<std::uint32_t> words;
    for (;;) {
        const std::span<const unsigned char> span = in.next_word_bytes(UINT64_MAX);
        if (span.empty()) {
            return {words, in.pending_bytes()};
        }
        for (std::size_t i = 0; i < span.size(); i += TILE_WORD_SIZE) {
            words.push_back(load_tile_word(span.data() + i));
        }
    }
}

// Distinct words after a header of one column.
std::pair<std::string, std::vector<std::uint32_t>> numbered_words(std::size_t count) {
    std::vector<std::uint32_t> expected;
    std::string bytes = header_bytes(1, static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        expected.push_back(static_cast<std::uint32_t>(i * 2654435761U));
        bytes += le32(expected.back());
    }
    return {bytes, expected};
}

struct split_case {
    std::size_t buffer_size;
    std::size_t words;
    std::vector<std::size_t> chunks;  // the reader's piece sizes, in turn
};

TEST(NextWordBytes, CarriesAWordSplitAcrossReadsAndBufferEdges) {
    std::vector<split_case> cases;
    // Buffers of a few bytes: every word and the header straddle their edges.
    for (const std::size_t buffer_size : {4U, 5U, 6U, 7U, 9U, 24U, 25U, 31U}) {
        for (const std::vector<std::size_t>& chunks :
             std::vector<std::vector<std::size_t>>{{}, {1}, {3, 5}, {buffer_size - 1}}) {
            cases.push_back({buffer_size, 97, chunks});
        }
    }
    // The tool's buffer, more than twice over, read in pieces that end on
    // either side of its edges.
    constexpr std::size_t full = byte_source::DEFAULT_SIZE;
    for (const std::vector<std::size_t>& chunks : std::vector<std::vector<std::size_t>>{
             {}, {full - 1}, {full - 26, 3, full}, {25, full - 2}, {1}, {3, 5, 7, 4093}}) {
        cases.push_back({full, 2 * full / TILE_WORD_SIZE + 7, chunks});
    }
    for (const split_case& c : cases) {
        const auto [bytes, expected] = numbered_words(c.words);
        string_source s(bytes, {.chunks = c.chunks}, c.buffer_size);
        ASSERT_TRUE(read_map_header(*s.in).has_value());
        const auto [words, left] = drain_words(*s.in);
        EXPECT_EQ(words, expected) << "buffer " << c.buffer_size << ", first piece "
                                   << (c.chunks.empty() ? 0 : c.chunks[0]);
        EXPECT_EQ(left, 0U);
        EXPECT_EQ(s.in->consumed(), bytes.size());
    }
}

TEST(NextWordBytes, StopsAtAWordCutShort) {
    for (std::size_t tail = 0; tail < 4; ++tail) {
        string_source s(header_bytes(5, 1) + le32(1) + le32(START_FLAG) + le32(3).substr(0, tail),
                        {.chunks = {2}});
        ASSERT_TRUE(read_map_header(*s.in).has_value());
        const auto [words, left] = drain_words(*s.in);
        EXPECT_EQ(words, (std::vector<std::uint32_t>{1, START_FLAG}));
        EXPECT_EQ(left, tail);
    }
}

TEST(NextWordBytes, NeverHandsOutMoreThanAsked) {
    string_source s(header_bytes(2, 2) + le32(1) + le32(2) + le32(3) + le32(4) + le32(5));
    ASSERT_TRUE(read_map_header(*s.in).has_value());
    EXPECT_EQ(s.in->next_word_bytes(3).size(), 12U);
    EXPECT_EQ(s.in->next_word_bytes(0).size(), 0U);
    EXPECT_EQ(load_tile_word(s.in->next_word_bytes(1).data()), 4U);
}

TEST(ByteSource, AReadErrorIsAFinalEndOfInputAndIsKept) {
    string_source s(header_bytes(1, 1) + le32(START_FLAG), {.fail_at = 0, .error = EIO});
    EXPECT_EQ(s.in->next_byte(), -1);
    EXPECT_FALSE(read_map_header(*s.in).has_value());
    EXPECT_TRUE(s.in->next_word_bytes(10).empty());
    EXPECT_EQ(s.in->error(), EIO);
    EXPECT_EQ(s.reader.calls(), 1);
}

TEST(ByteSource, APlainEndIsNoError) {
    string_source s(header_bytes(1, 1).substr(0, 5));
    EXPECT_FALSE(read_map_header(*s.in).has_value());
    EXPECT_EQ(s.in->error(), 0);
}

}  // namespace
}  // namespace zarn
