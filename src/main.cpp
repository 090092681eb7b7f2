// SPDX-License-Identifier: MIT
// The process front: chooses and opens the input, sets up the standard
// streams, runs the report, hands back what was read ahead, and ends the run
// (run_end.hpp).
#include <array>
#include <cstdlib>
#include <string_view>

#include "byte_source.hpp"
#include "flushing_reader.hpp"
#include "line_end.hpp"
#include "out_buffer.hpp"
#include "platform.hpp"
#include "run_end.hpp"
#include "start_report.hpp"

namespace zarn {
namespace {

constexpr std::string_view OPEN_ERROR = "Error opening file ";
constexpr std::string_view STANDARD_INPUT_NAME = "standard input";

// The buffers live in static storage: the report and its streams allocate
// nothing, so nothing there can fail for want of memory. Each starts on a
// 4096-byte boundary whichever compiler and linker place it (a page of its
// own where pages are 4 KiB; within a page where they are larger). Left to
// the linker, a buffer's offset differs from build to build, and on some
// machines the system's copy into and out of a buffer is slower at some
// offsets than at others; aligned, every build copies alike. The release's
// checks read their addresses in every release program (the tests
// DOWNLOAD.buffers, packaging/checks).
constexpr std::size_t BUFFER_ALIGNMENT = 4096;
alignas(BUFFER_ALIGNMENT) std::array<unsigned char, byte_source::DEFAULT_SIZE> read_storage;
alignas(BUFFER_ALIGNMENT) std::array<char, out_buffer::DEFAULT_SIZE> write_storage;

int run(int argc, char** argv) {
    platform::descriptor_writer standard_output(platform::STANDARD_OUTPUT);
    platform::descriptor_writer standard_error(platform::STANDARD_ERROR);
    const error_stream errors{standard_error, platform::error_text};
    out_buffer out(standard_output, write_storage);
    platform::prepare_output(platform::STANDARD_OUTPUT);

    platform::descriptor input = platform::STANDARD_INPUT;
    std::string_view name = STANDARD_INPUT_NAME;
    if (argc == 2) {
        const platform::descriptor opened = platform::open_map(argv[1]);
        // Not `<= 0`: with standard input closed, the map gets descriptor 0.
        if (opened < 0) {
            out.put(OPEN_ERROR);
            out.put(argv[1]);
            out.put(LINE_END);
            return end_run(out, EXIT_FAILURE, 0, argv[1], errors);
        }
        input = opened;
        name = argv[1];
    }
    // The tool's own lines, read back as tiles, would make start tiles of
    // their own without end.
    if (platform::is_same_file(input, platform::STANDARD_OUTPUT)) {
        tell(errors, {name, ": input file is output file"});
        return EXIT_FAILURE;
    }
    platform::prepare_input(input);

    // Lines reach their reader before the tool waits for input, soon behind
    // a slow file, and on a terminal as each block of the map is read; a
    // failed write ends the input (flushing_reader.hpp).
    platform::descriptor_reader reader(input);
    platform::descriptor_watch watch(input);
    flushing_reader flushing(reader, watch, out, platform::is_terminal(platform::STANDARD_OUTPUT));
    byte_source in(flushing, read_storage);
    const report_outcome outcome = report_starts(in, out);
    // The bytes read ahead of the last one used go back to the input, so
    // that whoever reads it next starts right there. Not after a truncated
    // map: its last bytes, a word cut short, were read and used up, and the
    // input is at its end. Not after a failed read: bytes read ahead of it
    // may still be held, but the input's offset after a failed read is not
    // known, and moving it back from there could land anywhere.
    if (outcome != report_outcome::truncated && outcome != report_outcome::read_failed) {
        platform::give_back(input, in.pending_bytes());
    }
    const int read_error = outcome == report_outcome::read_failed ? in.error() : 0;
    return end_run(out, exit_status(outcome), read_error, name, errors);
}

}  // namespace
}  // namespace zarn

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // The arguments come as UTF-16 and go on as UTF-8, in copies of their own.
    return zarn::platform::run_with_utf8_arguments(argc, argv, zarn::run);
}
#else
int main(int argc, char** argv) { return zarn::run(argc, argv); }
#endif
