// SPDX-License-Identifier: MIT
// The plain form of zarn-starts that the benchmark measures against: getc for
// every byte and printf for every start line, with the same output.
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// -1 when the input ends inside the four bytes.
std::int64_t read_le32(std::FILE* in) {
    std::uint32_t value = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const int byte = std::getc(in);
        if (byte == EOF) {
            return -1;
        }
        value |= static_cast<std::uint32_t>(byte) << shift;
    }
    // The cast through int32_t extends the sign, so the bytes FF FF FF FF also give -1. A caller
    // needs feof to tell that word from the end of input.
    return static_cast<std::int32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    std::FILE* in = stdin;
    if (argc == 2) {
        in = std::fopen(argv[1], "rb");
        if (in == nullptr) {
            std::printf("Error opening file %s\n", argv[1]);
            return 1;
        }
    }
    const char signature[12] = {'Z', 'a', 'r', 'n', 'M', 'a', 'p', 0, 0, 0, 0, 0};
    for (const char expected : signature) {
        // EOF is negative and no signature byte is, so an input that ends early fails here like a
        // wrong byte.
        if (std::getc(in) != expected) {
            std::printf("Not a Zarn map\n");
            return 1;
        }
    }
    for (int i = 0; i < 4; ++i) {
        std::getc(in);
    }
    const std::int64_t width = read_le32(in);
    // A stored width of -1 leaves feof unset, so the height is still read. Only a width cut short
    // gives height -1, which skips the grid.
    const std::int64_t height = width < 0 && std::feof(in) ? -1 : read_le32(in);
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int64_t word = read_le32(in);
            // A tile word of all ones is also -1, and it is a start. Even as the last word of the
            // input it leaves feof unset, since only a getc past the end sets that.
            if (word == -1 && std::feof(in)) {
                std::printf("Truncated Zarn map\n");
                return 1;
            }
            if ((static_cast<std::uint32_t>(word) & 0x00200000U) != 0) {
                // Integer division: height 5 gives middle 2, so rows 0, 2 and 4 lie at 90, 0 and
                // 90. Height 4 also gives 2, so its last row, 3, lies at 45.
                const std::int64_t middle = height / 2;
                const double latitude = std::fabs(static_cast<double>(middle - y)) /
                                        static_cast<double>(middle) * 90.0;
                // With height 1 the middle is 0 and row 0 divides 0 by 0. The word is spelled out
                // because printf may show a sign before a NaN.
                if (std::isnan(latitude)) {
                    std::printf("Start at %d %d Latitude nan\n", static_cast<int>(x), static_cast<int>(y));
                } else {
                    std::printf("Start at %d %d Latitude %f\n", static_cast<int>(x), static_cast<int>(y),
                                latitude);
                }
            }
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
