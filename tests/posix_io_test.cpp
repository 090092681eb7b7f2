// SPDX-License-Identifier: MIT
// The POSIX platform's reads and writes retry interrupted calls and wait out
// a non-blocking descriptor instead of taking EAGAIN for an error.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Why the tests that watch a call wait do not run where they cannot.
[[maybe_unused]] const char* const NO_THREAD_STATES =
    "only Linux's /proc tells where a thread sleeps (/proc/self/task/TID/wchan)";

#ifdef __linux__
void set_non_blocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Whether the thread `tid` of this process sleeps in poll(2) now: the wait
// of a call refused for want of data or room. A call that spun, or took
// the refusal for an error, is never seen there; nor is a plain blocking
// read or write, which sleeps elsewhere. Where the kernel does not name the
// place a thread sleeps (its wchan reads "0"), any sleep counts.
bool sleeps_in_poll(pid_t tid) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream stat_file(task + "/stat");
    std::string stat;
    std::getline(stat_file, stat);
    // The state follows the command name, which is in parentheses.
    const std::size_t name_end = stat.rfind(") ");
    if (name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] != 'S') {
        return false;
    }
    std::ifstream wchan_file(task + "/wchan");
    std::string wchan;
    std::getline(wchan_file, wchan);
    return wchan == "0" || wchan.find("poll") != std::string::npos;
}

// Runs `call` on this thread while another waits until this one sleeps in
// poll(2), and only then runs `other_side`, which gives the call what it was
// waiting for: a call that did not wait in poll is never given it by the
// other side (unless it looked for a very long while in vain, and then the
// test fails on `waited`). Returns what `call` returned and whether the
// other side saw it wait.
template <class Call, class OtherSide>
std::pair<io_result, bool> run_until_it_waits(Call call, OtherSide other_side) {
    const pid_t caller = ::gettid();
    std::atomic<bool> returned{false};
    bool waited = false;
    std::thread other([&] {
        // A bound on the looking alone, for a call that never waits: it is
        // far above the time any call takes to reach its wait.
        for (long look = 0; look < 500000 && !returned.load(); ++look) {
            if (sleeps_in_poll(caller)) {
                waited = true;
                break;
            }
            std::this_thread::yield();
        }
        other_side();
    });
    const io_result result = call();
    returned = true;
    other.join();
    return {result, waited};
}
#endif

TEST(PlatformRead, WaitsForDataOnANonBlockingPipe) {
#ifndef __linux__
    GTEST_SKIP() << NO_THREAD_STATES;
#else
    // The pipe is empty when the read starts, and the bytes come only once
    // it waits in poll: a read that took EAGAIN for an error, or spun on it,
    // shows here.
    const pipe_ends ends;
    set_non_blocking(ends.fds[0]);
    std::array<unsigned char, 16> into{};
    const auto [result, waited] = run_until_it_waits(
        [&] { return read(ends.fds[0], into.data(), into.size()); },
        [&] { EXPECT_EQ(::write(ends.fds[1], "abc", 3), 3); });
    EXPECT_TRUE(waited) << "the read never waited in poll";
    EXPECT_EQ(result.error, 0);
    ASSERT_EQ(result.count, 3U);
    EXPECT_EQ(std::string(into.begin(), into.begin() + 3), "abc");
#endif
}

TEST(PlatformWrite, WaitsForRoomOnAFullNonBlockingPipe) {
#ifndef __linux__
    GTEST_SKIP() << NO_THREAD_STATES;
#else
    // The pipe is full when the write starts, and is drained only once it
    // waits in poll.
    const pipe_ends ends;
    set_non_blocking(ends.fds[1]);
    const std::string chunk(4096, 'x');
    std::size_t filled = 0;
    while (::write(ends.fds[1], chunk.data(), chunk.size()) > 0) {
        filled += chunk.size();
    }
    ASSERT_EQ(errno, EAGAIN);
    const std::string last(chunk.size(), 'y');
    const auto [result, waited] = run_until_it_waits(
        [&] { return write(ends.fds[1], last.data(), last.size()); },
        [&] {
            std::string sink(filled, '\0');
            EXPECT_GT(::read(ends.fds[0], sink.data(), sink.size()), 0);
        });
    EXPECT_TRUE(waited) << "the write never waited in poll";
    EXPECT_EQ(result.error, 0);
    EXPECT_GT(result.count, 0U);
#endif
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
    // A regular file: a fresh one, gone from its folder once open.
    std::string file_name = (std::filesystem::temp_directory_path() / "zarn-test-XXXXXX").string();
    const owned_fd file(::mkstemp(file_name.data()));
    ::unlink(file_name.c_str());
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
        EXPECT_EQ(descriptor_watch(c.fd).read_would_wait(), c.waits) << c.name;
        EXPECT_EQ(is_terminal(c.fd), c.is_a_terminal) << c.name;
    }
}

}  // namespace
}  // namespace zarn::platform
