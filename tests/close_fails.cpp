// SPDX-License-Identifier: MIT
// Test library, loaded into one run of the tool through LD_PRELOAD: close of
// descriptor 1 closes it and then fails with EIO, as a network file system
// reports a deferred write error. When loaded, it creates the file that
// ZARN_CLOSE_FAILS_MARK names, so that a test can tell it was.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "preload_next.hpp"

namespace {

using close_function = int (*)(int);

close_function real_close() {
    static const close_function found = zarn::testing::next_definition<close_function>("close");
    return found;
}

__attribute__((constructor)) void mark_loaded() {
    const char* const mark = std::getenv("ZARN_CLOSE_FAILS_MARK");
    if (mark != nullptr) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);  // this library's own close, which closes it plainly
        }
    }
}

}  // namespace

extern "C" int close(int fd) {
    const int result = real_close()(fd);
    if (fd == STDOUT_FILENO && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}
