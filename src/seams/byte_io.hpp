// SPDX-License-Identifier: MIT
// The seams between the tool's core and its streams: where bytes come from
// and where they go. Errors cross them as values, never through errno.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn {

// What one read or write did: `count` bytes moved, or, when `error` is not
// 0, nothing and that system error code. A read of 0 bytes without an error
// is the end of input.
struct io_result {
    std::size_t count;
    int error;
};

// Where the bytes come from: up to `size` bytes into `into`, possibly fewer.
// Interrupted calls are the implementation's to retry.
class byte_reader {
public:
    virtual io_result read(unsigned char* into, std::size_t size) = 0;

protected:
    byte_reader() = default;
    byte_reader(const byte_reader&) = default;
    byte_reader& operator=(const byte_reader&) = default;
    ~byte_reader() = default;
};

// Where the bytes go: takes up to `size` bytes, possibly fewer. `close`
// reports an error that shows only when the stream is closed, or 0.
class byte_writer {
public:
    virtual io_result write(const char* bytes, std::size_t size) = 0;
    virtual int close() { return 0; }

protected:
    byte_writer() = default;
    byte_writer(const byte_writer&) = default;
    byte_writer& operator=(const byte_writer&) = default;
    ~byte_writer() = default;
};

// What the input's stream can tell besides its bytes, and the time: what
// decides, before a read, whether the lines held go out first.
class input_watch {
public:
    // True when a read now might wait for input that has not come yet (a
    // pipe, a terminal or a socket with nothing in it); false when it cannot
    // (a regular file, or bytes already there).
    virtual bool read_would_wait() = 0;
    // Milliseconds on a clock that never goes back, from any fixed moment.
    virtual std::uint64_t now_ms() = 0;

protected:
    input_watch() = default;
    input_watch(const input_watch&) = default;
    input_watch& operator=(const input_watch&) = default;
    ~input_watch() = default;
};

}  // namespace zarn
