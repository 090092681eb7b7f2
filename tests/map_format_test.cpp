// SPDX-License-Identifier: MIT
#include "map_format.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "map_bytes.hpp"

namespace zarn {
namespace {

using testing::header_bytes;
using testing::le32;
using testing::string_source;

// Takes `bytes` by value, so the caller's string stays as it was and can serve the next case. `at`
// must be below the size: the index is not checked.
std::string with_byte(std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
}

struct signature_case {
    const char* name;
    std::string bytes;
    std::uint64_t consumed;  // where the stream stands after the refusal
};

TEST(ReadMapHeader, RefusesAWrongSignatureAtItsFirstWrongByte) {
    const std::string good = header_bytes(3, 4);
    // Except for the inputs cut short, each case has one wrong byte, and `consumed` counts that
    // byte too: wrong at index 6, the stream stands at 7. Input that ends early counts only what
    // there was. The explicit length 11 keeps the zeros, at which a plain literal would stop.
    std::vector<signature_case> cases = {
        {"empty input", "", 0},
        {"lower-case first letter", with_byte(good, 0, 'z'), 1},
        {"upper-case last letter", with_byte(good, 6, 'P'), 7},
        {"only four zero bytes", std::string("ZarnMap\0\0\0\0", 11) + "X" + good.substr(12), 12},
        {"ends after 11 bytes", good.substr(0, 11), 11},
        {"ends inside the letters", good.substr(0, 3), 3},
        {"letters only", "ZarnMap", 7},
    };
    // Every byte of the signature wrong in turn, byte 11 among them with the
    // 11 before it right.
    for (std::size_t at = 0; at < 12; ++at) {
        // Flipping two bits makes a byte that surely differs from the right one: a zero becomes
        // 0x41, 'Z' (0x5A) becomes 0x1B.
        cases.push_back({"one wrong byte", with_byte(good, at, static_cast<char>(good[at] ^ 0x41)),
                         at + 1});
    }
    for (const signature_case& c : cases) {
        string_source s(c.bytes);
        EXPECT_FALSE(read_map_header(*s.in).has_value()) << c.name << ", " << c.consumed;
        EXPECT_EQ(s.in->consumed(), c.consumed) << c.name;
    }
}

struct dimension_case {
    std::string bytes;
    std::int32_t value;
};

TEST(ReadMapHeader, ReadsSignedLittleEndianDimensions) {
    // The values differ from their neighbours, the last from the first too, so a swapped pair
    // cannot pass. The smallest is written as a difference because 2147483648 does not fit a
    // 32-bit int.
    const std::vector<dimension_case> cases = {
        {std::string("\x01\x00\x00\x00", 4), 1},
        {std::string("\x00\x01\x00\x00", 4), 256},
        {std::string("\x00\x00\x01\x00", 4), 65536},
        {std::string("\x00\x00\x00\x01", 4), 16777216},
        {std::string("\x78\x56\x34\x12", 4), 0x12345678},
        {std::string("\xD4\xC3\xB2\xA1", 4), static_cast<std::int32_t>(0xA1B2C3D4U)},
        {std::string("\xFF\xFF\xFF\xFF", 4), -1},
        {std::string("\xFF\xFF\xFF\x7F", 4), 2147483647},
        {std::string("\x00\x00\x00\x80", 4), -2147483647 - 1},
        {std::string("\x00\x00\x00\x00", 4), 0},
    };
    // Each value as the width with the next one as the height, after a busy
    // ignored field: a reader that swapped them, or read either from the
    // wrong bytes, fails.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const dimension_case& width = cases[i];
        const dimension_case& height = cases[(i + 1) % cases.size()];
        // The header takes 12 + 4 + 4 + 4 = 24 bytes; the two after it show a reader that goes too
        // far.
        string_source s(std::string("ZarnMap\0\0\0\0\0", 12) + "\xFF\x12\x80\x01" + width.bytes +
                        height.bytes + "\x20\x20");
        const std::optional<map_header> header = read_map_header(*s.in);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, width.value);
        EXPECT_EQ(header->height, height.value);
        EXPECT_EQ(s.in->consumed(), 24U);
    }
}

TEST(ReadMapHeader, InputEndingInsideTheDimensionsGivesAnEmptyGrid) {
    const std::string full = header_bytes(7, 9);
    // From 12 bytes the signature is whole, and up to 23 the height is not. At 21 the height's
    // byte 9 has already come: a reader that took the missing bytes for zeros would answer 9, not
    // a negative height.
    for (std::size_t size = 12; size < 24; ++size) {
        string_source s(full.substr(0, size));
        const std::optional<map_header> header = read_map_header(*s.in);
        ASSERT_TRUE(header.has_value()) << size;
        EXPECT_LT(header->height, 0) << size;
    }
}

struct word_case {
    std::uint32_t word;
    bool start;
};

TEST(TileWord, OnlyBit21MarksAStart) {
    // Bit 21 alone, its two neighbours, every bit but it, and 0x20 in each of the other three
    // bytes, which a test of the wrong byte would take for the flag.
    const std::vector<word_case> cases = {
        {0x00200000U, true},  {0x00100000U, false}, {0x00400000U, false},
        {0xFFDFFFFFU, false}, {0xFFFFFFFFU, true},  {0x00000020U, false},
        {0x00002000U, false}, {0x20000000U, false}, {0x00000000U, false},
        {0x80200001U, true},
    };
    std::string grid;
    for (const word_case& c : cases) {
        grid += le32(c.word);
    }
    string_source s(grid);
    for (const word_case& c : cases) {
        const std::span<const unsigned char> bytes = s.in->next_word_bytes(1);
        // Stops the test here, since `load_tile_word` gets a bare pointer and cannot see a short
        // span.
        ASSERT_EQ(bytes.size(), TILE_WORD_SIZE);
        const tile_word word = load_tile_word(bytes.data());
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(is_start(word), c.start) << std::hex << c.word;
    }
    EXPECT_TRUE(s.in->next_word_bytes(1).empty());
}

TEST(NextStart, FindsEveryHitInOrderAcrossBlocks) {
    // In ascending order, as the search for `expected` below takes the first that fits. They lie
    // at both ends and on either side of multiples of 64.
    const std::vector<std::size_t> hits = {0, 1, 62, 63, 64, 127, 128, 200, 255, 256, 300};
    // Every bit but the flag is set here and only the flag in a hit, so a look at any other bit
    // gives a wrong answer.
    std::vector<std::uint32_t> words(301, 0xFFDFFFFFU);
    for (const std::size_t hit : hits) {
        words[hit] = START_FLAG;
    }
    std::string bytes;
    for (const std::uint32_t word : words) {
        bytes += le32(word);
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Every length and every starting point, so that each hit is found both
    // by the block test and word by word.
    for (std::size_t count = 0; count <= words.size(); ++count) {
        const std::span<const unsigned char> span(data, count * TILE_WORD_SIZE);
        for (std::size_t from = 0; from <= count; ++from) {
            // With no hit left the answer is the count itself: 100 words from 65 give 100, as the
            // next hit is 127. The same holds for an empty span and for `from` equal to `count`.
            std::size_t expected = count;
            for (const std::size_t hit : hits) {
                if (hit >= from && hit < count) {
                    expected = hit;
                    break;
                }
            }
            ASSERT_EQ(next_start(span, from), expected) << count << " words from " << from;
        }
    }
}

}  // namespace
}  // namespace zarn
