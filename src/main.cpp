// SPDX-License-Identifier: MIT
// The process front: chooses and opens the input, sets up the standard
// streams, runs the report, hands back what was read ahead, and says what
// went wrong with the streams themselves on standard error, in one line.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "byte_source.hpp"
#include "line_end.hpp"
#include "out_buffer.hpp"
#include "platform.hpp"
#include "start_report.hpp"

namespace zarn {
namespace {

constexpr std::string_view OPEN_ERROR = "Error opening file ";
constexpr std::string_view PROGRAM = "zarn-starts: ";
constexpr std::string_view STANDARD_INPUT_NAME = "standard input";

// The buffers live in static storage: the report and its streams allocate
// nothing, so nothing there can fail for want of memory.
alignas(64) std::array<unsigned char, byte_source::DEFAULT_SIZE> read_storage;
std::array<char, out_buffer::DEFAULT_SIZE> write_storage;

// Writes all of `text` to standard error; false if that fails.
bool write_error(std::string_view text) {
    while (!text.empty()) {
        const io_result put = platform::write(platform::STANDARD_ERROR, text.data(), text.size());
        if (put.error != 0 || put.count == 0) {
            return false;
        }
        text.remove_prefix(put.count);
    }
    return true;
}

// One whole line on standard error. A line that fits the buffer goes out in
// one call, so that lines of processes sharing the stream do not interleave;
// a longer one (a long path) goes out part by part, whole all the same.
// Where writing fails there is nowhere left to say so.
void complain(std::initializer_list<std::string_view> parts) {
    std::array<char, 1024> line{};
    std::size_t size = 0;
    for (const std::string_view part : parts) {
        size += part.size();
    }
    if (size + LINE_END.size() <= line.size()) {
        char* end = line.data();
        for (const std::string_view part : parts) {
            end = std::copy(part.begin(), part.end(), end);
        }
        end = std::copy(LINE_END.begin(), LINE_END.end(), end);
        write_error({line.data(), static_cast<std::size_t>(end - line.data())});
        return;
    }
    for (const std::string_view part : parts) {
        if (!write_error(part)) {
            return;
        }
    }
    write_error(LINE_END);
}

// Flushes and closes standard output: an error that shows only on close is a
// write error too. Any failed write ends the run with status 1, and is told
// unless the run has told its one line already.
int finish(out_buffer& out, int status, bool told) {
    if (out.close()) {
        return status;
    }
    if (!told) {
        complain({PROGRAM, "cannot write standard output: ", platform::error_text(out.error())});
    }
    return EXIT_FAILURE;
}

int run(int argc, char** argv) {
    platform::handle_writer standard_output(platform::STANDARD_OUTPUT);
    out_buffer out(standard_output, write_storage);
    platform::prepare_output(platform::STANDARD_OUTPUT);

    platform::handle input = platform::STANDARD_INPUT;
    std::string_view name = STANDARD_INPUT_NAME;
    if (argc == 2) {
        const platform::handle opened = platform::open_map(argv[1]);
        // Not `<= 0`: with standard input closed, the map gets descriptor 0.
        if (opened < 0) {
            out.put(OPEN_ERROR);
            out.put(argv[1]);
            out.put(LINE_END);
            return finish(out, EXIT_FAILURE, false);
        }
        input = opened;
        name = argv[1];
    }
    // The tool's own lines, read back as tiles, would make start tiles of
    // their own without end.
    if (platform::is_same_regular_file(input, platform::STANDARD_OUTPUT)) {
        complain({PROGRAM, name, ": input file is output file"});
        return EXIT_FAILURE;
    }
    platform::prepare_input(input);

    platform::handle_reader reader(input);
    byte_source in(reader, read_storage);
    const report_outcome outcome = report_starts(in, out);
    // The bytes read ahead of the last one used go back to the input, so
    // that whoever reads it next starts right there. Not after a truncated
    // map: its last bytes, a word cut short, were read and used up, and the
    // input is at its end. Not after a failed read: it holds nothing.
    if (outcome != report_outcome::truncated && outcome != report_outcome::read_failed) {
        platform::give_back(input, in.pending_bytes());
    }
    if (outcome == report_outcome::read_failed) {
        // The start lines found so far go out first; if even they cannot,
        // the read error is still the one line told.
        out.flush();
        complain({PROGRAM, "cannot read ", name, ": ", platform::error_text(in.error())});
        return finish(out, EXIT_FAILURE, true);
    }
    return finish(out, exit_status(outcome), false);
}

}  // namespace
}  // namespace zarn

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // The arguments' UTF-8 copies are the run's only allocation.
    return zarn::platform::run_with_utf8_arguments(argc, argv, zarn::run);
}
#else
int main(int argc, char** argv) { return zarn::run(argc, argv); }
#endif
