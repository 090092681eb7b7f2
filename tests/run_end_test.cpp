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

// A writer that keeps its own text and adds it to a log that both streams
// share, as a terminal or a `2>&1` file does; its writes fail with
// `write_error`, its close with `close_error`, where those are not 0.
class logged_writer final : public byte_writer {
public:
    logged_writer(std::string& log, int write_error, int close_error)
        : log_(log), write_error_(write_error), close_error_(close_error) {}
    io_result write(const char* bytes, std::size_t size) override {
        if (write_error_ != 0) {
            return {0, write_error_};
        }
        text.append(bytes, size);
        log_.append(bytes, size);
        return {size, 0};
    }
    int close() override { return close_error_; }
    std::string text;

private:
    std::string& log_;
    int write_error_;
    int close_error_;
};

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
        std::string log;
        logged_writer output(log, c.write_error, c.close_error);
        logged_writer error(log, 0, 0);
        testing::test_output out(output);
        out->put(lines);
        const int status = end_run(*out, c.status, c.read_error, "map", {error, error_name});
        EXPECT_SAME_TEXT(log, c.log) << c.name;
        EXPECT_EQ(status, c.exit_status) << c.name;
    }
}

TEST(Tell, ALineLongerThanItsBufferComesOutWhole) {
    std::string log;
    logged_writer error(log, 0, 0);
    const std::string path(3000, 'p');
    tell({error, error_name}, {path, ": input file is output file"});
    EXPECT_SAME_TEXT(log, "zarn-starts: " + path + ": input file is output file" + EOL);
}

// Takes `room` bytes, refuses the write after that once, then takes all
// again: a writer that went on after a refusal would show it.
class flaky_writer final : public byte_writer {
public:
    explicit flaky_writer(std::size_t room) : room_(room) {}
    io_result write(const char* bytes, std::size_t size) override {
        if (text.size() < room_) {
            const std::size_t take = std::min(size, room_ - text.size());
            text.append(bytes, take);
            return {take, 0};
        }
        if (!refused_) {
            refused_ = true;
            return {0, EIO};
        }
        text.append(bytes, size);
        return {size, 0};
    }
    std::string text;

private:
    std::size_t room_;
    bool refused_ = false;
};

TEST(Tell, ALineThatFits1KiBGoesOutInOneWrite) {
    // Processes that share standard error each write whole lines, which the
    // system does not interleave: every line up to 1 KiB is one write.
    class counting_writer final : public byte_writer {
    public:
        io_result write(const char* bytes, std::size_t size) override {
            writes.emplace_back(bytes, size);
            return {size, 0};
        }
        std::vector<std::string> writes;
    };
    const std::size_t fixed =
        std::string_view("zarn-starts: : input file is output file").size() + EOL.size();
    for (const std::size_t length : {std::size_t{1}, std::size_t{500}, 1024 - fixed}) {
        const std::string path(length, 'p');
        counting_writer error;
        tell({error, error_name}, {path, ": input file is output file"});
        ASSERT_EQ(error.writes.size(), 1U) << length;
        EXPECT_EQ(error.writes[0].size(), fixed + length);
        std::string line = "zarn-starts: ";
        line.append(path).append(": input file is output file").append(EOL);
        EXPECT_SAME_TEXT(error.writes[0], line);
    }
    // One byte more is a long line, written in parts.
    counting_writer error;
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
            flaky_writer error(room);
            tell({error, error_name}, {name, ": input file is output file"});
            EXPECT_SAME_TEXT(error.text, line.substr(0, room)) << name.size() << " " << room;
        }
    }
}

}  // namespace
}  // namespace zarn
