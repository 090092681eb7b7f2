// SPDX-License-Identifier: MIT
// The report written plainly, as the oracle of the tests and the fuzz target:
// the whole input in one buffer, read byte by byte, each line made with
// printf. Nothing of the tool's own code is used.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "line_end.hpp"

namespace zarn::testing {

// printf's "%f" of the latitude of row `y` of a map of `height` rows.
inline std::string reference_latitude(std::int32_t height, std::int32_t y) {
    const std::int32_t middle = height / 2;
    const double latitude =
        std::fabs(static_cast<double>(middle - y)) / static_cast<double>(middle) * 90.0;
    if (std::isnan(latitude)) {
        return "nan";  // the tool's text for 0 / 0, whatever the C library prints
    }
    std::array<char, 64> text{};
    const int size = std::snprintf(text.data(), text.size(), "%f", latitude);
    return {text.data(), static_cast<std::size_t>(size)};
}

struct reference_result {
    std::string out;
    int status;
};

// What the tool writes on standard output for `input`, and its exit status.
// With `read_error_at_end`, reading past the last byte fails instead of
// ending: the lines found so far stand, with no message, and the status is 1.
inline reference_result reference_report(const std::string& input, bool read_error_at_end = false) {
    const std::string eol(LINE_END);
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(input[at]); };
    const unsigned char signature[12] = {'Z', 'a', 'r', 'n', 'M', 'a', 'p', 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 12; ++i) {
        if (i >= input.size() && read_error_at_end) {
            return {"", 1};
        }
        if (i >= input.size() || byte(i) != signature[i]) {
            return {"Not a Zarn map" + eol, 1};
        }
    }
    if (input.size() < 24) {
        return {"", read_error_at_end ? 1 : 0};
    }
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(byte(at)) | static_cast<std::uint32_t>(byte(at + 1)) << 8U |
               static_cast<std::uint32_t>(byte(at + 2)) << 16U |
               static_cast<std::uint32_t>(byte(at + 3)) << 24U;
    };
    const auto width = static_cast<std::int32_t>(le32(16));
    const auto height = static_cast<std::int32_t>(le32(20));
    if (width <= 0 || height <= 0) {
        return {"", 0};  // an empty grid; the loops below would spin through the rows
    }
    std::string out;
    std::size_t at = 24;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (input.size() - at < 4) {
                if (!read_error_at_end) {
                    out += "Truncated Zarn map" + eol;
                }
                return {out, 1};
            }
            if ((le32(at) & 0x00200000U) != 0) {
                std::array<char, 64> line{};
                const int size = std::snprintf(line.data(), line.size(), "Start at %d %d Latitude ",
                                               static_cast<int>(x), static_cast<int>(y));
                out.append(line.data(), static_cast<std::size_t>(size));
                out += reference_latitude(height, y) + eol;
            }
            at += 4;
        }
    }
    return {out, 0};
}

}  // namespace zarn::testing
