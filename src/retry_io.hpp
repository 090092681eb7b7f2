// The one way this tool calls read(2) and write(2).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cerrno>

namespace zarn {

// Calls `io()` until it is neither interrupted nor refused for want of data
// or room; on a non-blocking descriptor it waits for `events` on `fd` first.
// Returns what the last call returned.
template <class Io>
ssize_t retry_io(int fd, short events, Io io) {
    for (;;) {
        const ssize_t done = io();
        if (done >= 0) {
            return done;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, events, 0};
            if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        return -1;
    }
}

}  // namespace zarn
