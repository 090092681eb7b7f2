// SPDX-License-Identifier: MIT
// Buffered input: the input twin of out_buffer. One forward pass over a
// byte_reader through storage that the caller owns; it never seeks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "byte_io.hpp"

namespace zarn {

// A forward-only buffered view of a byte_reader, over storage of at least
// one word. A read error ends the input for good, and is kept: `error()`
// tells it from a plain end.
class byte_source {
public:
    // The tool's read buffer, 1 MiB: one read per buffer, so a map costs one
    // system call per MiB. BUILDING.md gives its speed at this size.
    static constexpr std::size_t DEFAULT_SIZE = std::size_t{1024} * 1024;
    // The size of the words whose bytes `next_word_bytes` hands out.
    static constexpr std::size_t WORD_SIZE = 4;

    byte_source(byte_reader& reader, std::span<unsigned char> storage)
        : reader_(reader), buffer_(storage) {}

    // The next byte, or -1 at the end of input.
    int next_byte();

    // The bytes of up to `max_words` whole words straight out of the
    // buffer, reading more only when not one whole word is left. Empty at
    // the end of input; `pending_bytes()` then tells whether a word was cut
    // short.
    std::span<const unsigned char> next_word_bytes(std::uint64_t max_words);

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

}  // namespace zarn
