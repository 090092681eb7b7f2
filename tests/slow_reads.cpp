// SPDX-License-Identifier: MIT
// Test library, loaded into one run of the tool through LD_PRELOAD: every
// read of a regular file other than standard output takes 100 ms more, as on
// a slow network file system, which never says that a read would wait. At
// each such read after the first, standard output (a regular file) must hold
// something already: if it does not, the library creates the file that
// ZARN_SLOW_READS_LATE names, so that a test can tell that a line waited
// past a slow read. At the first slow read it creates the file that
// ZARN_SLOW_READS_MARK names: the reads went through it.
// The C library's fortified read, an inline function of the same name,
// would clash with this one.
#undef _FORTIFY_SOURCE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "preload_next.hpp"

namespace {

using read_function = ssize_t (*)(int, void*, size_t);

read_function real_read() {
    static const read_function found = zarn::testing::next_definition<read_function>("read");
    return found;
}

void create(const char* variable) {
    const char* const path = std::getenv(variable);
    if (path != nullptr) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

int slow_reads = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* into, size_t size) {
    struct stat file {};
    if (fd != STDOUT_FILENO && ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
        struct stat output {};
        if (slow_reads++ == 0) {
            create("ZARN_SLOW_READS_MARK");
        } else if (::fstat(STDOUT_FILENO, &output) == 0 && output.st_size == 0) {
            create("ZARN_SLOW_READS_LATE");
        }
        ::usleep(100000);
    }
    return real_read()(fd, into, size);
}
