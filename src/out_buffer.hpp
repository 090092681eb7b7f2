// Buffered output written in large blocks, with every write checked.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace zarn {

// Where the bytes go. Same contract as write(2): the number of bytes taken
// (possibly fewer than `size`), negative on an error with errno set.
class byte_writer {
public:
    virtual ssize_t write(const char* bytes, std::size_t size) = 0;

protected:
    byte_writer() = default;
    byte_writer(const byte_writer&) = default;
    byte_writer& operator=(const byte_writer&) = default;
    ~byte_writer() = default;
};

// Writes a file descriptor; retries EINTR and waits out EAGAIN on a
// non-blocking descriptor. Does not own the descriptor.
class fd_writer final : public byte_writer {
public:
    explicit fd_writer(int fd) : fd_(fd) {}
    ssize_t write(const char* bytes, std::size_t size) override;

private:
    int fd_;
};

// A fixed buffer in front of a byte_writer. After the first failed write it
// drops everything and remembers the error; `failed()` tells the caller to stop.
class out_buffer {
public:
    static constexpr std::size_t SIZE = std::size_t{128} * 1024;
    // The free space that `make_room()` promises.
    static constexpr std::size_t MAX_ROOM = 128;

    explicit out_buffer(byte_writer& writer) : writer_(writer) {}

    // Where the next bytes go, and the end of the free space behind it. Hot
    // loops write through a pointer of their own and hand its end back to
    // `commit`; `make_room` flushes so that at least MAX_ROOM bytes are free.
    char* next() { return buffer_.data() + used_; }
    [[nodiscard]] const char* end() const { return buffer_.data() + SIZE; }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    char* make_room() {
        if (SIZE - used_ < MAX_ROOM) {
            flush();
        }
        return next();
    }

    void put(std::string_view text);

    // Writes out all that is buffered. False once any write has failed.
    bool flush();

    [[nodiscard]] bool failed() const { return error_ != 0; }
    // errno of the first failed write, 0 if none failed.
    [[nodiscard]] int error() const { return error_; }

private:
    byte_writer& writer_;
    std::size_t used_ = 0;
    int error_ = 0;
    // Left uninitialised: only the bytes put are ever written out.
    std::array<char, SIZE> buffer_;
};

}  // namespace zarn
