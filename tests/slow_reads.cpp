// SPDX-License-Identifier: MIT
// Test library, loaded into one run of the tool through LD_PRELOAD: every
// read(2) of the file that ZARN_SLOW_READS_FILE names takes
// ZARN_SLOW_READS_MS milliseconds more (100 if unset), as on a slow network
// file system, which never says that a read would wait. Only that file's
// reads: loaded into wine, the library also sits in the processes of wine
// itself, which read files of their own. At each such read after the first,
// standard output (a regular file) must hold something already: if it does
// not, the library creates the file that ZARN_SLOW_READS_LATE names, so that
// a test can tell that a line waited past a slow read. At the first slow
// read it creates the file that ZARN_SLOW_READS_MARK names: the reads went
// through it.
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

// The file whose reads are slow, found once by its path; none if the path
// does not name one.
struct slow_file {
    bool named = false;
    dev_t device = 0;
    ino_t inode = 0;
};

const slow_file& the_slow_file() {
    static const slow_file found = [] {
        slow_file file;
        const char* const path = std::getenv("ZARN_SLOW_READS_FILE");
        struct stat status {};
        if (path != nullptr && ::stat(path, &status) == 0) {
            file = {true, status.st_dev, status.st_ino};
        }
        return file;
    }();
    return found;
}

useconds_t delay_us() {
    const char* const ms = std::getenv("ZARN_SLOW_READS_MS");
    return static_cast<useconds_t>(ms != nullptr ? std::atoi(ms) : 100) * 1000U;
}

int slow_reads = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* into, size_t size) {
    const slow_file& slow = the_slow_file();
    struct stat file {};
    if (slow.named && ::fstat(fd, &file) == 0 && file.st_dev == slow.device &&
        file.st_ino == slow.inode) {
        struct stat output {};
        if (slow_reads++ == 0) {
            create("ZARN_SLOW_READS_MARK");
        } else if (::fstat(STDOUT_FILENO, &output) == 0 && output.st_size == 0) {
            create("ZARN_SLOW_READS_LATE");
        }
        ::usleep(delay_us());
    }
    return real_read()(fd, into, size);
}
