// The descriptor reader and writer retry interrupted calls and wait out a
// non-blocking descriptor instead of taking EAGAIN for an error.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "map_format.hpp"
#include "out_buffer.hpp"
#include "retry_io.hpp"

namespace zarn {
namespace {

TEST(RetryIo, RetriesInterruptedCallsAndStopsAtOtherErrors) {
    struct io_case {
        std::vector<int> errors;  // errno of each failing call before the last
        ssize_t last;             // what the last call returns (errno EIO if negative)
        ssize_t result;
        int calls;
    };
    const std::vector<io_case> cases = {
        {{}, 5, 5, 1},
        {{EINTR, EINTR, EINTR}, 7, 7, 4},
        {{EINTR}, 0, 0, 2},
        {{}, -1, -1, 1},
        {{EINTR, EINTR}, -1, -1, 3},
    };
    for (const io_case& c : cases) {
        int calls = 0;
        const ssize_t result = retry_io(-1, POLLIN, [&]() -> ssize_t {
            const auto at = static_cast<std::size_t>(calls++);
            if (at < c.errors.size()) {
                errno = c.errors[at];
                return -1;
            }
            if (c.last < 0) {
                errno = EIO;
            }
            return c.last;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(calls, c.calls);
    }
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

TEST(FdReader, WaitsForDataOnANonBlockingPipe) {
    const pipe_ends ends;
    set_non_blocking(ends.fds[0]);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(ends.fds[1], "abc", 3), 3);
    });
    fd_reader reader(ends.fds[0]);
    std::array<unsigned char, 16> into{};
    EXPECT_EQ(reader.read(into.data(), into.size()), 3);
    writer.join();
    EXPECT_EQ(std::string(into.begin(), into.begin() + 3), "abc");
}

TEST(FdWriter, WaitsForRoomOnAFullNonBlockingPipe) {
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
    fd_writer writer(ends.fds[1]);
    EXPECT_GT(writer.write(chunk.data(), chunk.size()), 0);
    drainer.join();
}

}  // namespace
}  // namespace zarn
