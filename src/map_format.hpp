// SPDX-License-Identifier: MIT
// Reader of the Zarn map format: a 24-byte header followed by a row-major grid
// of 32-bit little-endian tile words. The reader makes one forward pass over a
// byte stream through a fixed buffer; it never seeks and never sizes anything
// from the header, so a map of any size can come through a pipe.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "byte_io.hpp"

namespace zarn {

// The one bit of a tile word that means something: the tile is a start position.
inline constexpr std::uint32_t START_FLAG = 0x00200000U;

using tile_word = std::uint32_t;

struct map_header {
    std::int32_t width;   // columns, as stored (may be zero or negative)
    std::int32_t height;  // rows, as stored (may be zero or negative)
};

inline constexpr std::size_t TILE_WORD_SIZE = 4;
// The tool's read buffer. One read per buffer: on a map in the page cache, a
// larger read beats the cache misses it costs the scan, up to about the size
// of a core's L2 cache.
inline constexpr std::size_t READ_BUFFER_SIZE = std::size_t{1024} * 1024;

// A forward-only buffered view of a byte_reader, over storage that the caller
// owns (at least one tile word). A read error ends the input for good, and
// is kept: `error()` tells it from a plain end.
class byte_source {
public:
    byte_source(byte_reader& reader, std::span<unsigned char> storage)
        : reader_(reader), buffer_(storage) {}

    // The next byte, or -1 at the end of input.
    int next_byte();

    // Up to `max_words` whole tile words straight out of the buffer, reading
    // more only when not one whole word is left. Empty at the end of input;
    // `pending_bytes()` then tells whether a word was cut short.
    std::span<const unsigned char> next_words(std::uint64_t max_words);

    // Bytes handed out so far: where the stream stands.
    [[nodiscard]] std::uint64_t consumed() const { return consumed_; }
    // Bytes read but not yet handed out.
    [[nodiscard]] std::size_t pending_bytes() const { return end_ - begin_; }
    // The error code of the read that ended the input, 0 if none failed.
    [[nodiscard]] int error() const { return error_; }

private:
    bool fill(std::size_t wanted);

    byte_reader& reader_;
    std::span<unsigned char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    int error_ = 0;
    bool ended_ = false;
};

// Four bytes, least significant first, as a two's-complement value; empty if
// the input ends inside them.
std::optional<std::int32_t> read_le32(byte_source& in);

// Checks the 12 signature bytes one at a time, stopping at the first wrong one,
// skips 4 bytes and reads the dimensions. Empty means "not a map". An input
// that ends inside the dimensions gives a header of height -1: an empty grid.
std::optional<map_header> read_map_header(byte_source& in);

// The next tile word of the grid; empty if the input ends inside it.
std::optional<tile_word> read_tile_word(byte_source& in);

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
// compiler vectorises; built for several instruction sets, chosen at run time.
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
