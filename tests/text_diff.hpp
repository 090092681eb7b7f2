// SPDX-License-Identifier: MIT
// Comparisons whose failure says little: the lengths, the first offset where
// two texts differ and a few lines around it, never the whole texts, so that
// a fault that makes the tool print megabytes fails in a few lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace zarn::testing {

// At most this many bytes of a text go into a failure message.
inline constexpr std::size_t SHOWN_BYTES = 400;

// `text` from `from` for up to `size` bytes, with control bytes escaped.
inline std::string shown(const std::string& text, std::size_t from, std::size_t size) {
    std::string out;
    const std::size_t end = std::min(text.size(), from + size);
    for (std::size_t i = from; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            out += "\\n\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char HEX[] = "0123456789ABCDEF";
            out += "\\x";
            out += HEX[byte >> 4U];
            out += HEX[byte & 0xFU];
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (end < text.size()) {
        out += "[... " + std::to_string(text.size() - end) + " more bytes]";
    }
    return out;
}

// Where `actual` first differs from `expected`, with the lines around it;
// empty when they are equal.
inline std::string text_difference(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return {};
    }
    const auto [left, right] = std::mismatch(actual.begin(), actual.end(), expected.begin(),
                                             expected.end());
    const auto at = static_cast<std::size_t>(left - actual.begin());
    // From the start of the line two lines before the difference.
    std::size_t from = at;
    for (int lines = 0; from > 0 && lines < 3; --from) {
        if (actual[from - 1] == '\n' && ++lines == 3) {
            break;
        }
    }
    from = std::max(from, at > SHOWN_BYTES / 2 ? at - SHOWN_BYTES / 2 : std::size_t{0});
    return "lengths " + std::to_string(actual.size()) + " (actual) and " +
           std::to_string(expected.size()) + " (expected); first difference at byte " +
           std::to_string(at) + "\n--- actual from byte " + std::to_string(from) + ":\n" +
           shown(actual, from, SHOWN_BYTES) + "\n--- expected from byte " + std::to_string(from) +
           ":\n" + shown(expected, from, SHOWN_BYTES) + "\n";
}

inline ::testing::AssertionResult same_text(const char* actual_expression,
                                            const char* expected_expression,
                                            const std::string& actual,
                                            const std::string& expected) {
    const std::string difference = text_difference(actual, expected);
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actual_expression << " differs from " << expected_expression << ": " << difference;
}

}  // namespace zarn::testing

// EXPECT_EQ for texts that may be long.
#define EXPECT_SAME_TEXT(actual, expected) \
    EXPECT_PRED_FORMAT2(::zarn::testing::same_text, actual, expected)
