// SPDX-License-Identifier: MIT
// Test helper: copies a file to standard output in writes of CHUNK bytes,
// sleeping PAUSE microseconds after each: trickle CHUNK PAUSE FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const auto chunk = static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10));
    const auto pause = static_cast<useconds_t>(std::strtoul(argv[2], nullptr, 10));
    const int fd = ::open(argv[3], O_RDONLY);
    if (fd < 0 || chunk == 0) {
        return 2;
    }
    std::vector<char> buffer(chunk);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), chunk);
        if (got <= 0) {
            return got == 0 ? 0 : 1;
        }
        if (::write(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(got)) != got) {
            return 1;
        }
        if (pause > 0) {
            ::usleep(pause);
        }
    }
}
