// SPDX-License-Identifier: MIT
// The Zarn map format: a 24-byte header followed by a row-major grid of
// 32-bit little-endian tile words. The header is read byte by byte from a
// byte_source; the grid's words are tested where they lie in its buffer.
// Nothing is sized from the header, so a map of any size can come through a
// pipe.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "byte_source.hpp"

namespace zarn {

// The one bit of a tile word that means something: the tile is a start position.
inline constexpr std::uint32_t START_FLAG = 0x00200000U;

using tile_word = std::uint32_t;

struct map_header {
    std::int32_t width;   // columns, as stored (may be zero or negative)
    std::int32_t height;  // rows, as stored (may be zero or negative)
};

inline constexpr std::size_t TILE_WORD_SIZE = byte_source::WORD_SIZE;

// Checks the 12 signature bytes one at a time, stopping at the first wrong one,
// skips 4 bytes and reads the dimensions, each four bytes least significant
// first as a two's-complement value. Empty means "not a map". An input that
// ends after the signature but inside the dimensions gives a header of
// negative height: an empty grid.
std::optional<map_header> read_map_header(byte_source& in);

// The word that starts at `bytes`, which need not be aligned.
inline tile_word load_tile_word(const unsigned char* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        tile_word word = 0;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    } else {
        return tile_word{bytes[0]} | tile_word{bytes[1]} << 8U | tile_word{bytes[2]} << 16U |
               tile_word{bytes[3]} << 24U;
    }
}

inline bool is_start(tile_word word) { return (word & START_FLAG) != 0; }

// The number of words in a block that `first_block_with_start` tests at once.
inline constexpr std::size_t BLOCK_WORDS = 64;

// The index of the first word of the first block of BLOCK_WORDS words that
// holds a start tile, among the `count` words at `bytes`; past the last whole
// block if none does. Tests a block with one branch-free OR, which the
// compiler vectorises.
std::size_t first_block_with_start(const unsigned char* bytes, std::size_t count);

// The index of the first start tile at or after word `from` among the whole
// words of `words`, or their count if there is none.
inline std::size_t next_start(std::span<const unsigned char> words, std::size_t from) {
    const unsigned char* bytes = words.data();
    const std::size_t count = words.size() / TILE_WORD_SIZE;
    std::size_t i = from;
    if (i < count) {
        i += first_block_with_start(bytes + i * TILE_WORD_SIZE, count - i);
    }
    for (; i < count; ++i) {
        if (is_start(load_tile_word(bytes + i * TILE_WORD_SIZE))) {
            return i;
        }
    }
    return count;
}

}  // namespace zarn
