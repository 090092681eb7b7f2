// SPDX-License-Identifier: MIT
#include "byte_source.hpp"

#include <algorithm>

namespace zarn {

// Makes at least `wanted` bytes available from begin_, which the buffer must be large enough to
// hold. On false, the bytes that did arrive stay pending.
bool byte_source::fill(std::size_t wanted) {
    if (end_ - begin_ >= wanted) {
        return true;
    }
    // Carry the few bytes of a split word to the front, then read behind them.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
    while (end_ < wanted && !ended_) {
        // Asks for all the free room, not just `wanted`, and loops because a read may bring fewer
        // bytes than needed.
        const io_result got = reader_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (got.error != 0 || got.count == 0) {
            error_ = got.error;
            ended_ = true;
        } else {
            end_ += got.count;
        }
    }
    return end_ >= wanted;
}

int byte_source::next_byte() {
    if (!fill(1)) {
        return -1;
    }
    ++consumed_;
    return buffer_[begin_++];
}

std::span<const unsigned char> byte_source::next_word_bytes(std::uint64_t max_words) {
    if (max_words == 0 || !fill(WORD_SIZE)) {
        return {};
    }
    // Ten pending bytes give two whole words; the other two bytes stay for the next fill to carry
    // to the front.
    const std::size_t whole = (end_ - begin_) / WORD_SIZE;
    const std::size_t count = max_words < whole ? static_cast<std::size_t>(max_words) : whole;
    const std::size_t size = count * WORD_SIZE;
    // The span points into the buffer, so it holds only until a later call has to refill.
    const std::span<const unsigned char> words(buffer_.data() + begin_, size);
    begin_ += size;
    consumed_ += size;
    return words;
}

}  // namespace zarn
