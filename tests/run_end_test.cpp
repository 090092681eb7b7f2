// SPDX-License-Identifier: MIT
// The end of a run: which one line about the streams is told, in what order
// the two streams get their text, and the exit status.
#include "run_end.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "map_bytes.hpp"
#include "text_diff.hpp"

namespace zarn {
namespace {

using testing::EOL;
using testing::string_writer;

std::string_view error_name(int error) {
    switch (error) {
    case EIO:
        return "EIO";
    case ENOSPC:
        return "ENOSPC";
    case EBADF:
        return "EBADF";
    default:
        return "other";
    }
}

struct end_case {
    const char* name;
    int status;       // what the report asks for
    int read_error;   // 0: reading did not fail
    int write_error;  // every write to standard output fails with it
    int close_error;  // closing standard output fails with it
    std::string log;  // both streams as one reader sees them
    int exit_status;
};

TEST(EndRun, TellsOneLineAboutTheFirstStreamThatFailed) {
    const std::string lines = "Start at 0 0 Latitude 90.000000" + EOL;
    const std::string read_error = "zarn-starts: cannot read map: EIO" + EOL;
    const std::vector<end_case> cases = {
        {"all well", 0, 0, 0, 0, lines, 0},
        {"all well, the map refused", 1, 0, 0, 0, lines, 1},
        // The lines found go out before the error that cut them short.
        {"read error", 1, EIO, 0, 0, lines + read_error, 1},
        // The read error came first: the lines that could not be written
        // after it are not told too.
        {"read error, then writes fail", 1, EIO, ENOSPC, 0, read_error, 1},
        {"read error, then the close fails", 1, EIO, 0, EBADF, lines + read_error, 1},
        {"writes fail", 0, 0, ENOSPC, 0, "zarn-starts: cannot write standard output: ENOSPC" + EOL, 1},
        {"the close fails", 0, 0, 0, EIO,
         lines + "zarn-starts: cannot write standard output: EIO" + EOL, 1},
        // The first failure is the one told, not the close's after it.
        {"writes and the close fail", 0, 0, ENOSPC, EIO,
         "zarn-starts: cannot write standard output: ENOSPC" + EOL, 1},
    };
    for (const end_case& c : cases) {
        // Both streams add to one log, as on a terminal or in a `2>&1` file.
        std::string log;
        string_writer output({.fail_after = c.write_error == 0 ? SIZE_MAX : 0,
                              .error = c.write_error,
                              .close_error = c.close_error,
                              .log = &log});
        string_writer error({.log = &log});
        testing::test_output out(output);
        out->put(lines);
        const int status = end_run(*out, c.status, c.read_error, "map", {error, error_name});
        EXPECT_SAME_TEXT(log, c.log) << c.name;
        EXPECT_EQ(status, c.exit_status) << c.name;
    }
}

TEST(Tell, ALineLongerThanItsBufferComesOutWhole) {
    string_writer error;
    const std::string path(3000, 'p');
    tell({error, error_name}, {path, ": input file is output file"});
    EXPECT_SAME_TEXT(error.text, "zarn-starts: " + path + ": input file is output file" + EOL);
}

TEST(Tell, ALineThatFits1KiBGoesOutInOneWrite) {
    // Processes that share standard error each write whole lines, which the
    // system does not interleave: every line up to 1 KiB is one write.
    const std::size_t fixed =
        std::string_view("zarn-starts: : input file is output file").size() + EOL.size();
    for (const std::size_t length : {std::size_t{1}, std::size_t{500}, 1024 - fixed}) {
        const std::string path(length, 'p');
        string_writer error;
        tell({error, error_name}, {path, ": input file is output file"});
        ASSERT_EQ(error.writes.size(), 1U) << length;
        EXPECT_EQ(error.writes[0], fixed + length);
        std::string line = "zarn-starts: ";
        line.append(path).append(": input file is output file").append(EOL);
        EXPECT_SAME_TEXT(error.text, line);
    }
    // One byte more is a long line, written in parts.
    string_writer error;
    tell({error, error_name}, {std::string(1024 - fixed + 1, 'p'), ": input file is output file"});
    EXPECT_GT(error.writes.size(), 1U);
}

TEST(Tell, StopsAtTheFirstFailedWrite) {
    // A line that fits the buffer goes out in one write, a longer one part by
    // part (the program's name, the path, the rest): the refusal comes in
    // each of them in turn, and nothing is written after it.
    const std::string path(3000, 'p');
    for (const std::string& name : {std::string("map"), path}) {
        std::string line = "zarn-starts: ";
        line.append(name).append(": input file is output file").append(EOL);
        for (const std::size_t room : {std::size_t{0}, std::size_t{5}, std::size_t{13},
                                       std::size_t{2000}, std::size_t{3013}}) {
            if (room > line.size()) {
                continue;
            }
            // Takes `room` bytes, refuses the next write, then takes all
            // again: a line that went on after the refusal would show it.
            string_writer error({.fail_after = room, .error = EIO, .refuses_once = true});
            tell({error, error_name}, {name, ": input file is output file"});
            EXPECT_SAME_TEXT(error.text, line.substr(0, room)) << name.size() << " " << room;
        }
    }
}

}  // namespace
}  // namespace zarn
