// SPDX-License-Identifier: MIT
// The one way the POSIX platform calls read(2) and write(2).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cerrno>

#include "byte_io.hpp"

namespace zarn::platform {

// Calls `io()` until it is neither interrupted nor refused for want of data
// or room; on a non-blocking descriptor it waits for `events` on `fd` first.
// Returns what the last call did, its errno as a value.
template <class Io>
io_result retry_io(int fd, short events, Io io) {
    for (;;) {
        const ssize_t done = io();
        if (done >= 0) {
            return {static_cast<std::size_t>(done), 0};
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            pollfd ready{fd, events, 0};
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        return {0, error};
    }
}

}  // namespace zarn::platform
