// SPDX-License-Identifier: MIT
// The platform layer on POSIX systems. Calls that only some systems have
// (posix_fadvise, F_SETPIPE_SZ) are chosen by the build's feature tests.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "file_identity.hpp"
#include "platform.hpp"
#include "platform_posix_retry.hpp"

namespace zarn::platform {

namespace {

// read(2) and write(2) may refuse counts above SSIZE_MAX; the tool never
// asks for that much at once, but the bound keeps the call defined.
std::size_t clamp(std::size_t size) {
    return size < static_cast<std::size_t>(SSIZE_MAX) ? size : static_cast<std::size_t>(SSIZE_MAX);
}

// Grows a pipe towards the system's limit (1 MiB at most): far fewer wake-ups
// per byte. A refusal changes nothing.
void widen_pipe([[maybe_unused]] int fd) {
#if ZARN_HAVE_F_SETPIPE_SZ
    constexpr int WANTED = 1 << 20;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        return;
    }
    int limit = WANTED;
    const int limit_fd = ::open("/proc/sys/fs/pipe-max-size", O_RDONLY | O_CLOEXEC);
    if (limit_fd >= 0) {
        std::array<char, 32> text{};
        const ssize_t got = ::read(limit_fd, text.data(), text.size());
        ::close(limit_fd);
        int value = 0;
        if (got > 0 && std::from_chars(text.data(), text.data() + got, value).ec == std::errc{} &&
            value > 0) {
            limit = std::min(limit, value);
        }
    }
    if (::fcntl(fd, F_GETPIPE_SZ) < limit) {
        ::fcntl(fd, F_SETPIPE_SZ, limit);
    }
#endif
}

}  // namespace

descriptor open_map(const char* utf8_path) {
    int fd = -1;
    do {
        fd = ::open(utf8_path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

io_result read(descriptor stream, unsigned char* into, std::size_t size) {
    return retry_io(stream, POLLIN, [&] { return ::read(stream, into, clamp(size)); });
}

io_result write(descriptor stream, const char* bytes, std::size_t size) {
    return retry_io(stream, POLLOUT, [&] { return ::write(stream, bytes, clamp(size)); });
}

input_kind input_kind_of(descriptor stream) {
    // poll says a regular file is always ready, so it is not asked; where
    // fstat fails, poll is, and the read tells the error.
    struct stat status {};
    return ::fstat(stream, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
               ? input_kind::never_waits
               : input_kind::may_wait;
}

bool would_wait(descriptor stream, input_kind kind) {
    if (kind != input_kind::may_wait) {
        return kind == input_kind::cannot_tell;
    }
    // An error is the read's to tell.
    pollfd ready{stream, POLLIN, 0};
    int count = 0;
    do {
        count = ::poll(&ready, 1, 0);
    } while (count < 0 && errno == EINTR);
    return count == 0;
}

std::uint64_t monotonic_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000U +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000U;
}

bool is_terminal(descriptor stream) { return ::isatty(stream) == 1; }

void prepare_input(descriptor stream) {
#if ZARN_HAVE_POSIX_FADVISE
    // The map is read once, front to back: say so, for a larger read-ahead.
    // A pipe refuses, which changes nothing.
    ::posix_fadvise(stream, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    widen_pipe(stream);
}

void prepare_output(descriptor stream) { widen_pipe(stream); }

bool is_same_file(descriptor input, descriptor output) {
    // The same descriptor means standard output was closed and the map took
    // its number: writes to it fail, as to any closed output.
    if (input == output) {
        return false;
    }
    struct stat in {};
    struct stat out {};
    if (::fstat(input, &in) != 0 || ::fstat(output, &out) != 0) {
        return false;
    }
    const auto facts = [](const struct stat& status) {
        posix_file file;
        file.type = S_ISREG(status.st_mode)   ? posix_file::kind::regular
                    : S_ISBLK(status.st_mode) ? posix_file::kind::block_device
                                              : posix_file::kind::other;
        file.device = static_cast<std::uint64_t>(status.st_dev);
        file.inode = static_cast<std::uint64_t>(status.st_ino);
        file.device_number = static_cast<std::uint64_t>(status.st_rdev);
        return file;
    };
    return is_one_file(facts(in), facts(out));
}

void give_back(descriptor stream, std::uint64_t count) {
    if (count == 0 || count > static_cast<std::uint64_t>(INT_MAX)) {
        return;
    }
    // A pipe or a terminal refuses with ESPIPE: nothing can be given back there.
    ::lseek(stream, -static_cast<off_t>(count), SEEK_CUR);
}

int close_checked(descriptor stream) {
    // Not retried on EINTR: the descriptor is gone whatever close returned.
    // EBADF means the stream was never open (`zarn-starts < map >&-`): a run
    // that had something to write has failed on its first write already, and
    // one that had nothing to write has lost nothing.
    if (::close(stream) != 0 && errno != EINTR && errno != EBADF) {
        return errno;
    }
    return 0;
}

std::string_view error_text(int error) { return std::strerror(error); }

}  // namespace zarn::platform
