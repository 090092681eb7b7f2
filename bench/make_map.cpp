// SPDX-License-Identifier: MIT
// Writes a map for the benchmark: make_map sparse|dense|mib WIDTH HEIGHT PATH [SEED]
//   sparse: random tile words with the start bit clear (no start tile)
//   dense:  random tile words with the start bit set (every tile a start)
//   mib:    as sparse, but the first tile of every MiB of the grid a start
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t START_BIT = 0x00200000U;

void put_le32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (std::strcmp(argv[1], "sparse") != 0 && std::strcmp(argv[1], "dense") != 0 &&
                     std::strcmp(argv[1], "mib") != 0)) {
        std::fputs("usage: make_map sparse|dense|mib WIDTH HEIGHT PATH [SEED]\n", stderr);
        return 2;
    }
    const bool dense = std::strcmp(argv[1], "dense") == 0;
    const bool per_mib = std::strcmp(argv[1], "mib") == 0;
    constexpr std::uint64_t TILES_PER_MIB = (std::uint64_t{1} << 20) / 4;
    std::uint64_t tile = 0;
    const auto width = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto height = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    std::FILE* file = std::fopen(argv[4], "wb");
    if (file == nullptr) {
        std::perror(argv[4]);
        return 1;
    }
    std::mt19937 random(argc > 5 ? static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 1U);
    std::vector<unsigned char> bytes = {'Z', 'a', 'r', 'n', 'M', 'a', 'p', 0, 0, 0, 0, 0};
    put_le32(bytes, 0);
    put_le32(bytes, width);
    put_le32(bytes, height);
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint32_t word = static_cast<std::uint32_t>(random());
            const bool start = dense || (per_mib && tile % TILES_PER_MIB == 0);
            put_le32(bytes, start ? word | START_BIT : word & ~START_BIT);
            ++tile;
        }
        if (bytes.size() >= (1U << 20) || row + 1 == height) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
                std::perror(argv[4]);
                return 1;
            }
            bytes.clear();
        }
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}
