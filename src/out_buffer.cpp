/*
 * Collects text in a fixed buffer and writes it out when more comes than fits, or on flush; the
 * first error is kept and later output dropped.
 */
#include "out_buffer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "retry_io.hpp"

namespace zarn {

ssize_t fd_writer::write(const char* bytes, std::size_t size) {
    return retry_io(fd_, POLLOUT, [&] { return ::write(fd_, bytes, size); });
}

void out_buffer::put(std::string_view text) {
    while (!text.empty()) {
        if (used_ == SIZE) {
            flush();
        }
        // With 4 bytes free, a 10-byte text goes in as 4, then 6 after a flush.
        const std::size_t part = text.size() < SIZE - used_ ? text.size() : SIZE - used_;
        std::memcpy(buffer_.data() + used_, text.data(), part);
        used_ += part;
        text.remove_prefix(part);
    }
}

bool out_buffer::flush() {
    std::size_t done = 0;
    // A short write resumes at `done`; after an earlier error nothing is written.
    while (error_ == 0 && done < used_) {
        const ssize_t put = writer_.write(buffer_.data() + done, used_ - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else {
            // A write that takes nothing would be retried for ever: count it as full.
            error_ = put < 0 && errno != 0 ? errno : ENOSPC;
        }
    }
    // Emptied even on failure, or put() would loop for ever on a full buffer.
    used_ = 0;
    return error_ == 0;
}

}  // namespace zarn
