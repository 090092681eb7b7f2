// SPDX-License-Identifier: MIT
// Buffered output written in large blocks, with every write checked.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <span>
#include <string_view>

#include "byte_io.hpp"

namespace zarn {

// A buffer, over storage that the caller owns, in front of a byte_writer.
// After the first failed write it drops everything and remembers the error;
// `failed()` tells the caller to stop.
class out_buffer {
public:
    // The tool's output buffer.
    static constexpr std::size_t DEFAULT_SIZE = std::size_t{128} * 1024;
    // The least free space that `make_room()` leaves; the storage holds at least this.
    static constexpr std::size_t LEAST_ROOM = 80;

    // Storage smaller than LEAST_ROOM would be overrun by the first line, and
    // ends the process at once.
    out_buffer(byte_writer& writer, std::span<char> storage) : writer_(writer), buffer_(storage) {
        if (storage.size() < LEAST_ROOM) {
            std::abort();
        }
    }

    // Where the next bytes go, and the end of the free space behind it. Hot
    // loops write through a pointer of their own and hand its end back to
    // `commit`; `make_room` flushes so that at least LEAST_ROOM bytes are free.
    char* next() { return buffer_.data() + used_; }
    [[nodiscard]] const char* end() const { return buffer_.data() + buffer_.size(); }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    char* make_room() {
        if (buffer_.size() - used_ < LEAST_ROOM) {
            flush();
        }
        return next();
    }

    void put(std::string_view text);

    // Bytes held, not yet written.
    [[nodiscard]] std::size_t pending() const { return used_; }

    // Writes out all that is buffered. False once any write has failed.
    bool flush();

    // Writes out all that is buffered and closes the writer: an error that
    // shows only on close fails the output too. False once anything failed.
    bool close();

    [[nodiscard]] bool failed() const { return error_ != 0; }
    // The error code of the first failed write or close, 0 if none failed.
    [[nodiscard]] int error() const { return error_; }

private:
    byte_writer& writer_;
    std::span<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

}  // namespace zarn
