// SPDX-License-Identifier: MIT
// The process front: chooses and opens the input, sets up the standard
// streams, runs the report, hands back what was read ahead, and says what
// went wrong with the streams themselves on standard error.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "map_format.hpp"
#include "out_buffer.hpp"
#include "platform.hpp"
#include "start_report.hpp"

namespace zarn {
namespace {

using platform::LINE_END;

constexpr std::string_view OPEN_ERROR = "Error opening file ";
constexpr std::string_view PROGRAM = "zarn-starts: ";
constexpr std::string_view STANDARD_INPUT_NAME = "standard input";

// The buffers live in static storage: a run allocates nothing, so there is
// nothing that can fail for want of memory.
alignas(64) std::array<unsigned char, READ_BUFFER_SIZE> read_storage;
std::array<char, out_buffer::DEFAULT_SIZE> write_storage;

// One line on standard error, written in one call. Where that fails there is
// nowhere left to say so.
void complain(std::initializer_list<std::string_view> parts) {
    std::array<char, 1024> line{};
    std::size_t size = 0;
    const std::size_t room = line.size() - LINE_END.size();
    for (const std::string_view part : parts) {
        const std::size_t take = std::min(part.size(), room - size);
        std::copy_n(part.data(), take, line.data() + size);
        size += take;
    }
    std::copy(LINE_END.begin(), LINE_END.end(), line.data() + size);
    size += LINE_END.size();
    std::size_t done = 0;
    while (done < size) {
        const io_result put = platform::write(platform::STANDARD_ERROR, line.data() + done, size - done);
        if (put.error != 0 || put.count == 0) {
            return;
        }
        done += put.count;
    }
}

// Flushes and closes standard output: an error that shows only on close is a
// write error too. Any failed write ends the run with status 1.
int finish(out_buffer& out, int status) {
    if (out.close()) {
        return status;
    }
    complain({PROGRAM, "cannot write standard output: ", platform::error_text(out.error())});
    return EXIT_FAILURE;
}

int run(int argc, char** argv) {
    platform::handle_writer standard_output(platform::STANDARD_OUTPUT);
    out_buffer out(standard_output, write_storage);
    platform::prepare_output(platform::STANDARD_OUTPUT);

    platform::handle input = platform::STANDARD_INPUT;
    std::string_view name = STANDARD_INPUT_NAME;
    if (argc == 2) {
        const platform::open_result opened = platform::open_map(argv[1]);
        if (opened.stream < 0) {
            out.put(OPEN_ERROR);
            out.put(argv[1]);
            out.put(LINE_END);
            return finish(out, EXIT_FAILURE);
        }
        input = opened.stream;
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
    // A truncated map was read to its end, and a failed read leaves nothing
    // to hand back.
    if (outcome != report_outcome::truncated && outcome != report_outcome::read_failed) {
        platform::give_back(input, in.pending_bytes());
    }
    if (outcome == report_outcome::read_failed) {
        // The start lines found so far go out first.
        out.flush();
        complain({PROGRAM, "cannot read ", name, ": ", platform::error_text(in.error())});
    }
    return finish(out, exit_status(outcome));
}

}  // namespace
}  // namespace zarn

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return zarn::platform::run_with_utf8_arguments(argc, argv, zarn::run);
}
#else
int main(int argc, char** argv) { return zarn::run(argc, argv); }
#endif
