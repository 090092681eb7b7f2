// SPDX-License-Identifier: MIT
#include "flushing_reader.hpp"

namespace zarn {

io_result flushing_reader::read(unsigned char* into, std::size_t size) {
    // Nothing is asked while no line is held: a map without start tiles
    // costs one clock reading per read.
    if (out_.pending() != 0) {
        if (!holding_) {
            // Made since the last read returned, at the earliest. (The
            // output may have written them since, on a full buffer, and
            // these be newer: then they go out early, which costs a write.)
            holding_ = true;
            held_since_ms_ = read_end_ms_;
        }
        if (terminal_ || watch_.now_ms() - held_since_ms_ >= HELD_MOST_MS ||
            watch_.read_would_wait()) {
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
    return got;
}

}  // namespace zarn
