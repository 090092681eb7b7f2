// SPDX-License-Identifier: MIT
// Test helper: reads standard input to its end, then prints the size of the
// pipe it is (F_GETPIPE_SZ), or -1 where the system cannot tell.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

int main() {
    std::array<char, 65536> sink{};
    while (::read(STDIN_FILENO, sink.data(), sink.size()) > 0) {
    }
#ifdef F_GETPIPE_SZ
    std::printf("%d\n", ::fcntl(STDIN_FILENO, F_GETPIPE_SZ));
#else
    std::printf("-1\n");
#endif
    return 0;
}
