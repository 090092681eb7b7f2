// SPDX-License-Identifier: MIT
// The POSIX platform's reads and writes retry interrupted calls and wait out
// a non-blocking descriptor instead of taking EAGAIN for an error.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform.hpp"
#include "platform_posix_retry.hpp"

namespace zarn::platform {
namespace {

TEST(RetryIo, RetriesInterruptedCallsAndStopsAtOtherErrors) {
    struct io_case {
        std::vector<int> errors;  // errno of each failing call before the last
        ssize_t last;             // what the last call returns (errno EIO if negative)
        io_result result;
        int calls;
    };
    const std::vector<io_case> cases = {
        {{}, 5, {5, 0}, 1},
        {{EINTR, EINTR, EINTR}, 7, {7, 0}, 4},
        {{EINTR}, 0, {0, 0}, 2},
        {{}, -1, {0, EIO}, 1},
        {{EINTR, EINTR}, -1, {0, EIO}, 3},
    };
    // Always ready: a loop that waited where it should not would not hang.
    const int ready = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(ready, 0);
    for (const io_case& c : cases) {
        int calls = 0;
        const io_result result = retry_io(ready, POLLIN, [&]() -> ssize_t {
            const auto at = static_cast<std::size_t>(calls++);
            // A loop that retries what it should not is stopped here, and
            // fails on the count of its calls.
            if (calls > c.calls + 100) {
                return 0;
            }
            if (at < c.errors.size()) {
                errno = c.errors[at];
                return -1;
            }
            if (c.last < 0) {
                errno = EIO;
            }
            return c.last;
        });
        EXPECT_EQ(result.count, c.result.count);
        EXPECT_EQ(result.error, c.result.error);
        EXPECT_EQ(calls, c.calls);
    }
    ::close(ready);
}

struct pipe_ends {
    pipe_ends() {
        if (::pipe(fds.data()) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    pipe_ends(const pipe_ends&) = delete;
    pipe_ends& operator=(const pipe_ends&) = delete;
    ~pipe_ends() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    std::array<int, 2> fds{};
};

void set_non_blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Writes `bytes` to `fd` 50 ms from now, on a thread of its own.
std::thread write_later(int fd, std::string bytes) {
    return std::thread([fd, bytes = std::move(bytes)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    });
}

TEST(RetryIo, WaitsForANonBlockingDescriptorInsteadOfSpinning) {
    // Data comes 50 ms after the first refusal: a loop that polls tries
    // twice, one that spins tries thousands of times.
    const pipe_ends ends;
    set_non_blocking(ends.fds[0]);
    std::thread writer = write_later(ends.fds[1], "a");
    int calls = 0;
    std::array<char, 4> into{};
    const io_result result = retry_io(ends.fds[0], POLLIN, [&] {
        ++calls;
        return ::read(ends.fds[0], into.data(), into.size());
    });
    writer.join();
    EXPECT_EQ(result.count, 1U);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(calls, 2);
}

TEST(PlatformRead, WaitsForDataOnANonBlockingPipe) {
    const pipe_ends ends;
    set_non_blocking(ends.fds[0]);
    std::thread writer = write_later(ends.fds[1], "abc");
    std::array<unsigned char, 16> into{};
    EXPECT_EQ(read(ends.fds[0], into.data(), into.size()).count, 3U);
    writer.join();
    EXPECT_EQ(std::string(into.begin(), into.begin() + 3), "abc");
}

TEST(PlatformWrite, WaitsForRoomOnAFullNonBlockingPipe) {
    const pipe_ends ends;
    set_non_blocking(ends.fds[1]);
    const std::string chunk(4096, 'x');
    std::size_t filled = 0;
    while (::write(ends.fds[1], chunk.data(), chunk.size()) > 0) {
        filled += chunk.size();
    }
    ASSERT_EQ(errno, EAGAIN);
    std::thread drainer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string sink(filled, '\0');
        EXPECT_GT(::read(ends.fds[0], sink.data(), sink.size()), 0);
    });
    EXPECT_GT(write(ends.fds[1], chunk.data(), chunk.size()).count, 0U);
    drainer.join();
}

// A descriptor, closed at the end of the test.
struct owned_fd {
    explicit owned_fd(int descriptor) : fd(descriptor) {}
    owned_fd(const owned_fd&) = delete;
    owned_fd& operator=(const owned_fd&) = delete;
    ~owned_fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
};

TEST(PlatformStreams, OnlyAnEmptyPipeOrTerminalWouldWaitAndOnlyATerminalIsOne) {
    const pipe_ends empty;
    const pipe_ends holding;
    ASSERT_EQ(::write(holding.fds[1], "a", 1), 1);
    pipe_ends ended;
    ::close(ended.fds[1]);
    ended.fds[1] = -1;
    const owned_fd file(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    const owned_fd terminal(::posix_openpt(O_RDWR | O_NOCTTY));
    ASSERT_GE(file.fd, 0);
    ASSERT_GE(terminal.fd, 0);
    ASSERT_EQ(::grantpt(terminal.fd), 0);
    ASSERT_EQ(::unlockpt(terminal.fd), 0);
    const owned_fd terminal_end(::open(::ptsname(terminal.fd), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(terminal_end.fd, 0);
    struct stream_case {
        const char* name;
        int fd;
        bool waits;
        bool is_a_terminal;
    };
    const std::vector<stream_case> cases = {
        {"an empty pipe", empty.fds[0], true, false},
        {"a pipe that holds a byte", holding.fds[0], false, false},
        {"a pipe whose writer has gone", ended.fds[0], false, false},
        {"a regular file", file.fd, false, false},
        {"a terminal nobody types on", terminal_end.fd, true, true},
    };
    for (const stream_case& c : cases) {
        EXPECT_EQ(would_wait(c.fd), c.waits) << c.name;
        EXPECT_EQ(is_terminal(c.fd), c.is_a_terminal) << c.name;
    }
}

}  // namespace
}  // namespace zarn::platform
