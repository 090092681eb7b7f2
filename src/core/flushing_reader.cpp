// SPDX-License-Identifier: MIT
#include "flushing_reader.hpp"

namespace zarn {

io_result flushing_reader::read(unsigned char* into, std::size_t size) {
    const std::uint64_t start_ms = watch_.now_ms();
    // Nothing more is asked while no line is held: a map without start
    // tiles costs two clock readings per read.
    if (out_.pending() != 0) {
        if (!holding_) {
            // Made since the last read returned, at the earliest. (The
            // output may have written them since, on a full buffer, and
            // these be newer: then they go out early, which costs a write.)
            holding_ = true;
            held_since_ms_ = read_end_ms_;
        }
        // A read that took the bound says the input is slow: the next one
        // will likely be slow too, and the lines need not wait for it.
        if (terminal_ || last_read_ms_ >= HELD_MOST_MS ||
            start_ms - held_since_ms_ >= HELD_MOST_MS || watch_.read_would_wait()) {
            out_.flush();
            holding_ = false;
        }
    } else {
        holding_ = false;
    }
    if (out_.failed()) {
        return {0, 0};
    }
    const io_result got = input_.read(into, size);
    read_end_ms_ = watch_.now_ms();
    last_read_ms_ = read_end_ms_ - start_ms;
    return got;
}

}  // namespace zarn
