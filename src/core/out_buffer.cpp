// SPDX-License-Identifier: MIT
#include "out_buffer.hpp"

#include <cerrno>
#include <cstring>

namespace zarn {

void out_buffer::put(std::string_view text) {
    while (!text.empty()) {
        // A flush empties the buffer even when writing fails, so there is room afterwards and the
        // loop always ends.
        if (used_ == buffer_.size()) {
            flush();
        }
        const std::size_t room = buffer_.size() - used_;
        const std::size_t part = text.size() < room ? text.size() : room;
        std::memcpy(buffer_.data() + used_, text.data(), part);
        used_ += part;
        text.remove_prefix(part);
    }
}

bool out_buffer::flush() {
    std::size_t done = 0;
    // Once error_ is set no write is tried again. A short write just moves `done` on, and the rest
    // is offered next time round.
    while (error_ == 0 && done < used_) {
        const io_result put = writer_.write(buffer_.data() + done, used_ - done);
        if (put.error != 0) {
            error_ = put.error;
        } else if (put.count == 0) {
            // A write that takes nothing would be retried for ever: count it as full.
            error_ = ENOSPC;
        } else {
            done += put.count;
        }
    }
    // Reset after a failure too, which drops the unwritten text.
    used_ = 0;
    return error_ == 0;
}

bool out_buffer::close() {
    flush();
    // The writer is closed even if the flush failed, but the earlier error is the one kept.
    const int error = writer_.close();
    if (error_ == 0) {
        error_ = error;
    }
    return error_ == 0;
}

}  // namespace zarn
