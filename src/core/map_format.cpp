// SPDX-License-Identifier: MIT
#include "map_format.hpp"

#include <array>

namespace zarn {

namespace {

// Held as int to compare with next_byte, whose -1 at the end of input then matches no entry.
constexpr std::array<int, 12> SIGNATURE = {'Z', 'a', 'r', 'n', 'M', 'a', 'p', 0, 0, 0, 0, 0};
constexpr int IGNORED_FIELD_SIZE = 4;

// Four bytes, least significant first, as a two's-complement value; empty if
// the input ends inside them.
std::optional<std::int32_t> read_le32(byte_source& in) {
    std::uint32_t value = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const int byte = in.next_byte();
        if (byte < 0) {
            return std::nullopt;
        }
        value |= static_cast<std::uint32_t>(byte) << shift;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::size_t first_block_with_start(const unsigned char* bytes, std::size_t count) {
    std::size_t i = 0;
    // Words behind the last whole block are not tested here: with 150 words and no start in the
    // first 128, the result is 128 and next_start checks the other 22 singly.
    for (; i + BLOCK_WORDS <= count; i += BLOCK_WORDS) {
        const unsigned char* block = bytes + i * TILE_WORD_SIZE;
        tile_word any = 0;
        for (std::size_t k = 0; k < BLOCK_WORDS; ++k) {
            any |= load_tile_word(block + k * TILE_WORD_SIZE);
        }
        // The OR has the flag set exactly when at least one word of the block has it. It can't say
        // which one, so the block's first index is returned and next_start looks inside.
        if (is_start(any)) {
            break;
        }
    }
    return i;
}

std::optional<map_header> read_map_header(byte_source& in) {
    for (const int expected : SIGNATURE) {
        if (in.next_byte() != expected) {
            return std::nullopt;
        }
    }
    for (int i = 0; i < IGNORED_FIELD_SIZE; ++i) {
        // An end of input here needs no check: the source stays ended, so both dimensions below
        // come back empty.
        in.next_byte();
    }
    const std::optional<std::int32_t> width = read_le32(in);
    const std::optional<std::int32_t> height = read_le32(in);
    if (!width || !height) {
        return map_header{0, -1};  // cut inside the dimensions: an empty grid
    }
    return map_header{*width, *height};
}

}  // namespace zarn
