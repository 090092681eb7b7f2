// SPDX-License-Identifier: MIT
#include "run_end.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "line_end.hpp"

namespace zarn {

namespace {

constexpr std::string_view PROGRAM = "zarn-starts: ";

// Writes all of `text`; false if that fails.
bool write_all(byte_writer& writer, std::string_view text) {
    // A write may take only part of the text. One that takes nothing counts as failed, or this
    // loop would never end.
    while (!text.empty()) {
        const io_result put = writer.write(text.data(), text.size());
        if (put.error != 0 || put.count == 0) {
            return false;
        }
        text.remove_prefix(put.count);
    }
    return true;
}

}  // namespace

void tell(const error_stream& errors, std::initializer_list<std::string_view> parts) {
    std::array<char, 1024> line{};
    // The size is summed before anything is copied, so the array can't overflow. The prefix takes
    // 13 bytes, so with a one-byte line end the parts may have up to 1010.
    std::size_t size = PROGRAM.size() + LINE_END.size();
    for (const std::string_view part : parts) {
        size += part.size();
    }
    if (size <= line.size()) {
        char* end = std::copy(PROGRAM.begin(), PROGRAM.end(), line.data());
        for (const std::string_view part : parts) {
            end = std::copy(part.begin(), part.end(), end);
        }
        end = std::copy(LINE_END.begin(), LINE_END.end(), end);
        write_all(errors.writer, {line.data(), static_cast<std::size_t>(end - line.data())});
        return;
    }
    if (!write_all(errors.writer, PROGRAM)) {
        return;
    }
    for (const std::string_view part : parts) {
        if (!write_all(errors.writer, part)) {
            return;
        }
    }
    write_all(errors.writer, LINE_END);
}

int end_run(out_buffer& out, int status, int read_error, std::string_view input_name,
            const error_stream& errors) {
    // close() would flush as well, but only after the message; flushing here puts the lines ahead
    // of it.
    if (read_error != 0) {
        out.flush();
        tell(errors, {"cannot read ", input_name, ": ", errors.error_text(read_error)});
    }
    // Reached after a read error too, so the output is closed on every path. A failure here
    // overrides `status`, and stays untold if the read error has already taken the one line.
    if (!out.close()) {
        if (read_error == 0) {
            tell(errors, {"cannot write standard output: ", errors.error_text(out.error())});
        }
        return EXIT_FAILURE;
    }
    return read_error != 0 ? EXIT_FAILURE : status;
}

}  // namespace zarn
